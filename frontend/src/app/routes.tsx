/**
 * The page's addresses (URL fragments) and the screen behind each. Screens load on first
 * visit, so the lock screen never waits for code it does not show; each route catches its
 * own failures, so a fault in one screen never leaves the whole window blank.
 */
import { lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { Navigate, Route, Routes, useParams } from "react-router";
import { Loading } from "@/ui";
import { RouteBoundary } from "./RouteBoundary";

/** "/fixed/nps/:id" is the same screen as "/fixed/:id"; the old address leaves no history entry. */
export function NpsDetailRedirect() {
  const { id = "" } = useParams();
  return <Navigate to={`/fixed/${id}`} replace />;
}

function page<K extends string, P extends object>(
  load: () => Promise<Record<K, ComponentType<P>>>,
  name: K,
) {
  return lazy(async () => ({ default: (await load())[name] }));
}

const OverviewPage = page(() => import("@/pages/overview/OverviewPage"), "OverviewPage");
const InvestmentsPage = page(() => import("@/pages/investments/InvestmentsPage"), "InvestmentsPage");
const HoldingLoader = page(() => import("@/pages/investments/HoldingLoader"), "HoldingLoader");
const FixedIncomePage = page(() => import("@/pages/fixed/FixedIncomePage"), "FixedIncomePage");
const HoldingDispatcher = page(() => import("@/pages/holding/HoldingDispatcher"), "HoldingDispatcher");
const TaxPlannerPage = page(() => import("@/pages/tax/TaxPlannerPage"), "TaxPlannerPage");
const ReportsPage = page(() => import("@/pages/reports/ReportsPage"), "ReportsPage");
const CashFlowPage = page(() => import("@/pages/cashflow/CashFlowPage"), "CashFlowPage");
const CategoryPage = page(() => import("@/pages/categories/CategoryPage"), "CategoryPage");
const MembersPage = page(() => import("@/pages/members/MembersPage"), "MembersPage");
const VaultPage = page(() => import("@/pages/vault/VaultPage"), "VaultPage");
const ImportPage = page(() => import("@/pages/import/ImportPage"), "ImportPage");
const SettingsPage = page(() => import("@/pages/settings/SettingsPage"), "SettingsPage");

function screen(name: string, element: ReactNode) {
  return (
    <RouteBoundary name={name}>
      <Suspense fallback={<Loading />}>{element}</Suspense>
    </RouteBoundary>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={screen("overview", <OverviewPage />)} />
      <Route path="/investments" element={screen("investments", <InvestmentsPage />)} />
      <Route path="/investments/:key" element={screen("holding", <HoldingLoader />)} />
      <Route path="/fixed" element={screen("fixed", <FixedIncomePage />)} />
      <Route path="/fixed/nps/:id" element={<NpsDetailRedirect />} />
      <Route path="/fixed/:id" element={screen("asset", <HoldingDispatcher />)} />
      <Route path="/tax" element={screen("tax", <TaxPlannerPage />)} />
      <Route path="/reports" element={screen("reports", <ReportsPage />)} />
      <Route path="/cashflow" element={screen("cashflow", <CashFlowPage />)} />
      <Route path="/property" element={screen("property", <CategoryPage category="property" />)} />
      <Route path="/property/:id" element={screen("asset", <HoldingDispatcher />)} />
      <Route path="/insurance" element={screen("insurance", <CategoryPage category="insurance" />)} />
      <Route path="/insurance/:id" element={screen("asset", <HoldingDispatcher />)} />
      <Route path="/loans" element={screen("loans", <CategoryPage category="loan" />)} />
      <Route path="/loans/:id" element={screen("asset", <HoldingDispatcher />)} />
      <Route path="/members" element={screen("members", <MembersPage />)} />
      <Route path="/vault" element={screen("vault", <VaultPage />)} />
      <Route path="/import" element={screen("import", <ImportPage />)} />
      <Route path="/settings" element={screen("settings", <SettingsPage />)} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
