/**
 * Every holding page's address (/fixed/:id, /property/:id, /insurance/:id,
 * /loans/:id) lands here; the holding's type picks its page. A type whose
 * page has its own screen gets one line in `PAGES`; every other type of the
 * catalog gets the generic holding page.
 */
import type { ComponentType } from "react";
import { Link, useParams } from "react-router";
import { usePortfolio } from "@/state/portfolioQueries";
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { Button, EmptyState, Loading, failureText } from "@/ui";
import { AssetDetailPage } from "./AssetDetailPage";
import { findHolding, holdingPageProps, type HoldingPageProps } from "./holdingContext";
import { NpsDetailPage } from "./NpsDetailPage";
import { LoanPage } from "@/pages/loan/LoanPage";
import { PropertyPage } from "@/pages/property/PropertyPage";

const PAGES: Readonly<Record<string, ComponentType<HoldingPageProps>>> = {
  nps: NpsDetailPage,
  real_estate: PropertyPage,
  loan: LoanPage,
};

export function HoldingDispatcher() {
  const { id = "" } = useParams();
  const query = usePortfolio(null);
  if (query.isPending) return <Loading />;
  if (query.isError)
    return (
      <EmptyState title="This holding couldn't be loaded" action={<Button onClick={() => void query.refetch()}>Try again</Button>}>
        {failureText(query.error)}
      </EmptyState>
    );
  const holding = findHolding(query.data, Number(id));
  if (!holding || !ASSET_TYPE_BY_KEY[holding.asset.type]) {
    return (
      <div>
        <Link to="/" className="text-[13px] text-muted hover:text-ink">
          ← Dashboard
        </Link>
        <p className="mt-6 text-ink-2">This holding isn't in your ledger any more.</p>
      </div>
    );
  }
  const Page = PAGES[holding.asset.type] ?? AssetDetailPage;
  return <Page key={id} {...holdingPageProps(query.data, holding)} />;
}
