/** One market holding, by instrument and member, from the page address "/investments/<instrument>-<member>". */
import { useParams } from "react-router";
import { useMembers } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { BackLink } from "@/pages/shared/BackLink";
import { Button, EmptyState, Loading, failureText } from "@/ui";
import { HoldingPage } from "./HoldingPage";
import { positionKeyOf } from "./holdingText";

export function HoldingLoader() {
  const { key: pathKey } = useParams();
  const portfolio = usePortfolio(null);
  const members = useMembers();
  const key = positionKeyOf(pathKey);

  if (portfolio.isLoading) return <Loading />;
  if (portfolio.isError) {
    return (
      <EmptyState title="Couldn't read this holding" action={<Button onClick={() => void portfolio.refetch()}>Try again</Button>}>
        {failureText(portfolio.error)}
      </EmptyState>
    );
  }
  const position = key ? portfolio.data?.p.positions.find((p) => p.key === key) : undefined;
  if (!position) {
    return (
      <div className="flex flex-col gap-4">
        <BackLink />
        <div className="rounded-lg border border-border bg-surface p-6 text-ink-2">This holding isn't in your ledger any more.</div>
      </div>
    );
  }
  const memberName = members.data?.find((m) => m.id === position.memberId)?.name ?? "";
  return <HoldingPage key={position.key} position={position} memberName={memberName} />;
}
