/** One member's card: who they are, what they are worth, and the gaps to close. */
import { Pencil, Trash2 } from "lucide-react";
import { useNavigate } from "react-router";
import { useApp } from "@/state/AppContext";
import type { MemberRow } from "@/data/records";
import { assetPath, categoryOf } from "@/engines/catalog";
import { isMinor, isSenior, maskPan, nomineeNotice, type MemberFigures } from "@/engines/members";
import { inrShort, pct } from "@/engines/money";
import { CATEGORY_PAGES } from "@/pages/shared/paths";
import { Avatar, Badge, Button, CardItem, NoticeStrip, StatList } from "@/ui";

export function MemberCard({
  figures,
  onEdit,
  onDelete,
}: {
  figures: MemberFigures<MemberRow>;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { setMemberId } = useApp();
  const navigate = useNavigate();
  const { member: m, age, net, share, holdings, loans, lifeCover, missingNominees } = figures;
  const line = [m.relation, age !== null ? `${age} yrs` : null].filter(Boolean).join(" · ");
  const nonResident = !!m.residency && m.residency !== "resident";
  const stats = [
    { label: "Holdings", value: String(holdings) },
    ...(loans > 0 ? [{ label: "Loans", value: inrShort(loans) }] : []),
    ...(lifeCover > 0 ? [{ label: "Life cover", value: inrShort(lifeCover) }] : []),
  ];
  const review = () => {
    const first = missingNominees[0];
    navigate(
      missingNominees.length === 1
        ? assetPath(first.asset.type, first.asset.id)
        : CATEGORY_PAGES[categoryOf(first.asset.type)].path,
    );
  };

  return (
    <CardItem className="flex flex-col gap-3">
      <div className="flex items-start justify-between gap-3">
        <button
          type="button"
          className="flex min-w-0 items-center gap-3 text-left hover:underline"
          onClick={() => {
            setMemberId(m.id);
            navigate("/");
          }}
        >
          <Avatar name={m.name} color={m.color} size={32} />
          <span className="min-w-0">
            <span className="block truncate font-semibold text-ink" title={m.name}>
              {m.name}
            </span>
            <span className="block text-[13px] text-muted">
              {line}
              {m.pan && (
                <>
                  {line && " · "}
                  <span className="font-mono">{maskPan(m.pan)}</span>
                </>
              )}
            </span>
          </span>
        </button>
        <div className="shrink-0 text-right">
          <div className="num font-semibold text-ink">{inrShort(net)}</div>
          <div className="text-[12px] text-muted">{pct(share, 0)} of family</div>
        </div>
      </div>
      {(nonResident || isSenior(age) || isMinor(age)) && (
        <div className="flex flex-wrap gap-1.5">
          {nonResident && <Badge tone="outline">{m.residency!.toUpperCase()}</Badge>}
          {isSenior(age) && <Badge>Senior citizen</Badge>}
          {isMinor(age) && <Badge>Minor</Badge>}
        </div>
      )}
      <StatList items={stats} />
      {missingNominees.length > 0 && (
        <NoticeStrip
          action={
            <Button size="sm" variant="outline" onClick={review}>
              Review
            </Button>
          }
        >
          {nomineeNotice(missingNominees.length)}
        </NoticeStrip>
      )}
      <div className="flex gap-1">
        <Button size="sm" variant="ghost" onClick={onEdit}>
          <Pencil className="size-3.5" aria-hidden /> Edit
        </Button>
        <Button size="sm" variant="ghost" onClick={onDelete}>
          <Trash2 className="size-3.5" aria-hidden /> Delete
        </Button>
      </div>
    </CardItem>
  );
}
