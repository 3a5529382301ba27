/**
 * The page's addresses (URL fragments) and the screen behind each. Screens load on first
 * visit, so the lock screen never waits for code it does not show; each route catches its
 * own failures, so a fault in one screen never leaves the whole window blank.
 */
import { lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { Navigate, Route, Routes, useLocation, useParams } from "react-router";
import { usePainted } from "@/state/portfolioQueries";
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

/**
 * A screen opened from another is drawn once its loading state has been painted, and drawn as a
 * transition: the click is answered within a frame, and a large screen's render gives the window
 * back between slices instead of leaving the last screen frozen on view.
 */
function AfterPaint({ children }: { children: ReactNode }) {
  return usePainted() ? children : <Loading />;
}

// Every route's element has the same outer shape, so without a key per address React would keep
// one screen's state for the next.
export function Screen({ name, children }: { name: string; children: ReactNode }) {
  const { pathname } = useLocation();
  return (
    <RouteBoundary name={name}>
      <Suspense fallback={<Loading />}>
        <AfterPaint key={pathname}>{children}</AfterPaint>
      </Suspense>
    </RouteBoundary>
  );
}

function screen(name: string, element: ReactNode) {
  return <Screen name={name}>{element}</Screen>;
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
