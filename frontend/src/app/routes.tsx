/**
 * The page's addresses (URL fragments) and the screen behind each. Screens load on first
 * visit, or ahead of it while the window is idle, so the lock screen never waits for code it
 * does not show; each route catches its own failures, so a fault in one screen never leaves
 * the whole window blank.
 */
import { lazy, Suspense, useState, type ComponentType, type ReactNode } from "react";
import { matchPath, Navigate, Route, Routes, useLocation, useParams } from "react-router";
import { afterPaint } from "@/engines/slices";
import { usePainted } from "@/state/portfolioQueries";
import { Loading } from "@/ui";
import { RouteBoundary } from "./RouteBoundary";

/** "/fixed/nps/:id" is the same screen as "/fixed/:id"; the old address leaves no history entry. */
export function NpsDetailRedirect() {
  const { id = "" } = useParams();
  return <Navigate to={`/fixed/${id}`} replace />;
}

interface Preloaded {
  preload: () => Promise<void>;
}

/**
 * A screen whose code is a chunk of its own: loaded when first drawn, or earlier by `preload`.
 * Once loaded it is drawn at once, with no loading state between.
 */
function page<K extends string, P extends object>(load: () => Promise<Record<K, ComponentType<P>>>, name: K): ComponentType<P> & Preloaded {
  let loaded: ComponentType<P> | undefined;
  let loading: Promise<ComponentType<P>> | undefined;
  const fetch = () =>
    (loading ??= load().then(
      (m) => (loaded = m[name]),
      (e: unknown) => {
        // A later visit tries again (and its route shows what went wrong).
        loading = undefined;
        throw e;
      },
    ));
  const Lazy = lazy(async () => ({ default: await fetch() }));
  function Screen(props: P) {
    // Chosen once per mount: a switch from one to the other would mount the screen afresh.
    const [Shown] = useState<ComponentType<P>>(() => loaded ?? Lazy);
    return <Shown {...props} />;
  }
  return Object.assign(Screen, { preload: () => fetch().then(() => undefined) });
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

interface ScreenRoute {
  path: string;
  name: string;
  element: ReactNode;
  page: Preloaded;
  /**
   * What opening the screen reads ahead: "growth" for one that draws the growth tracks (the
   * ledger and the dated history), "ledger" for one that shows the portfolio, "none" for one
   * that shows nothing of it.
   */
  reads: ScreenReads;
}

export type ScreenReads = "growth" | "ledger" | "none";

const route = (path: string, name: string, page: Preloaded, element: ReactNode, reads: ScreenReads = "ledger"): ScreenRoute => ({ path, name, element, page, reads });

const ROUTES: readonly ScreenRoute[] = [
  route("/", "overview", OverviewPage, <OverviewPage />, "growth"),
  route("/investments", "investments", InvestmentsPage, <InvestmentsPage />),
  route("/investments/:key", "holding", HoldingLoader, <HoldingLoader />, "growth"),
  route("/fixed", "fixed", FixedIncomePage, <FixedIncomePage />),
  route("/fixed/:id", "asset", HoldingDispatcher, <HoldingDispatcher />),
  route("/tax", "tax", TaxPlannerPage, <TaxPlannerPage />),
  route("/reports", "reports", ReportsPage, <ReportsPage />, "growth"),
  route("/cashflow", "cashflow", CashFlowPage, <CashFlowPage />, "growth"),
  route("/property", "property", CategoryPage, <CategoryPage category="property" />),
  route("/property/:id", "asset", HoldingDispatcher, <HoldingDispatcher />),
  route("/insurance", "insurance", CategoryPage, <CategoryPage category="insurance" />),
  route("/insurance/:id", "asset", HoldingDispatcher, <HoldingDispatcher />),
  route("/loans", "loans", CategoryPage, <CategoryPage category="loan" />),
  route("/loans/:id", "asset", HoldingDispatcher, <HoldingDispatcher />),
  route("/members", "members", MembersPage, <MembersPage />),
  route("/vault", "vault", VaultPage, <VaultPage />, "none"),
  route("/import", "import", ImportPage, <ImportPage />, "none"),
  route("/settings", "settings", SettingsPage, <SettingsPage />, "none"),
];

/** The screen drawn at `pathname`; an address no route knows is the dashboard's. */
function routeAt(pathname: string): ScreenRoute {
  return ROUTES.find((r) => matchPath(r.path, pathname)) ?? ROUTES[0];
}

/** What is worth reading ahead for the screen at `pathname`. */
export const screenReads = (pathname: string): ScreenReads => routeAt(pathname).reads;

/** Loads the code of the screen at `pathname`, so that it is ready when the screen is drawn. */
export const preloadScreen = (pathname: string) => routeAt(pathname).page.preload();

/**
 * Loads every screen's code, one chunk a task, each after a painted frame: a first visit then
 * draws at once, and the window is never held by code it is not showing.
 */
export async function preloadScreens(live: () => boolean = () => true): Promise<void> {
  for (const page of new Set(ROUTES.map((r) => r.page))) {
    await afterPaint();
    if (!live()) return;
    // A chunk that fails to load is loaded again, and reported, when its screen is opened.
    await page.preload().catch(() => undefined);
  }
}

export function AppRoutes() {
  return (
    <Routes>
      {ROUTES.map((r) => (
        <Route key={r.path} path={r.path} element={<Screen name={r.name}>{r.element}</Screen>} />
      ))}
      <Route path="/fixed/nps/:id" element={<NpsDetailRedirect />} />
      <Route path="*" element={<Navigate to="/" replace />} />
    </Routes>
  );
}
