/**
 * One market holding's growth track, built from its own rows alone: the page
 * of one holding draws the same line the family's tracks hold for it without
 * building every other holding's and asset's.
 */
import { growthTracks, type Track } from "@/engines/growth";
import type { HistoryPoint } from "@/engines/historyRebuild";
import type { LedgerSnapshot } from "@/engines/portfolio";

/**
 * The holding's track as the family's tracks have it up to yesterday: the
 * ledger narrowed to its transactions (rates and prices stay as read) and its
 * month-end prices. Today's value comes from `endingOn`.
 */
export function holdingTrack(
  snapshot: LedgerSnapshot,
  ownHistory: ReadonlyArray<HistoryPoint>,
  instrumentId: number,
  memberId: number,
  asOf: string,
): Track | undefined {
  const own: LedgerSnapshot = {
    ...snapshot,
    txns: snapshot.txns.filter((t) => t.instrument_id === instrumentId && t.member_id === memberId),
    assets: [],
    snapshots: [],
  };
  const history = { ...snapshot.fxHistory, [`i:${instrumentId}`]: ownHistory };
  return growthTracks(own, history, memberId, asOf).find((t) => t.key === `${instrumentId}:${memberId}`);
}

/** The track worth `today` on `asOf`: the model's value, so a holding reads one amount today on every screen. */
export function endingOn(track: Track, asOf: string, today: number): Track {
  const past = track.value;
  return { ...track, value: (date) => (date === asOf ? today : past(date)) };
}
