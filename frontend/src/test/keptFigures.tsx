/** What the tests of screens drawn from kept figures share: a page started afresh, and the history held back. */
import { screen, waitFor } from "@testing-library/react";
import type Database from "better-sqlite3";
import type { ReactElement } from "react";
import { Frame } from "@/app/Frame";
import { AppProvider } from "@/state/AppContext";
import type { FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";

/** Holds every read of the history, so the tracks are not built until the returned call releases them. */
export function holdHistory(shell: FakeShell): () => void {
  const query = shell.handlers.db_query;
  let release!: () => void;
  const held = new Promise<void>((r) => (release = r));
  shell.handlers.db_query = async (args) => {
    if (/FROM history/.test(String(args.sql))) await held;
    return query(args);
  };
  return release;
}

/** A page started afresh (a start, a reload) on the screen at `path`, in the frame that marks it ready. */
export const openAfresh = (screen: ReactElement, path: string) =>
  renderPage(
    <AppProvider lock={async () => undefined}>
      <Frame>{screen}</Frame>
    </AppProvider>,
    { path },
  );

/** The frame's mark: the screen is drawn whole. */
export const screenReady = () => document.querySelector("main")!.dataset.ready;

/** The views other than the one figures were kept for, as a table's rows: what to change before opening afresh. */
export const OTHER_VIEWS: Array<[string, () => void]> = [
  ["for another basis", () => localStorage.setItem("brisvale.basis", "calendar")],
  ["for one member", () => localStorage.setItem("brisvale.member", "1")],
];

/**
 * Opens the screen afresh with the history held back: what `drawn` finds is not there and the
 * screen is not ready until the history is released and the live figures are worked out.
 */
export async function drawnOnlyLive(shell: FakeShell, open: () => unknown, title: string, drawn: () => HTMLElement | null) {
  const release = holdHistory(shell);
  open();
  expect(await screen.findByRole("heading", { name: title })).toBeInTheDocument();
  await new Promise((r) => setTimeout(r, 50));
  expect(drawn()).toBeNull();
  expect(screenReady()).toBe("false");
  release();
  await waitFor(() => expect(drawn()).not.toBeNull());
}

/**
 * The tests' pinned day is not the database's own today: the snapshots the page writes for its
 * today would count as a past day's and move the change count at a moment the test does not
 * choose. They move nothing in the program, where both agree.
 */
export function snapshotsOfToday(db: Database.Database): void {
  for (const event of ["insert", "update", "delete"]) db.exec(`DROP TRIGGER changes_snapshots_${event}`);
}
