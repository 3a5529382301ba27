/** The fixed column beside every page: whose view, where to go, and the ledger's state. */
import {
  ArrowLeftRight,
  Calculator,
  FileUp,
  FolderLock,
  Home,
  Landmark,
  LayoutDashboard,
  LineChart,
  Lock,
  Settings,
  ShieldCheck,
  TrendingUp,
  Users,
  Wallet,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { NavLink, useLocation } from "react-router";
import { timeAgo } from "@/engines/dates";
import { backupStatusLine, fmtInstantDate, localBackupText } from "@/pages/shared/backupStatus";
import { CATEGORY_PAGES } from "@/pages/shared/paths";
import { Logo, cx } from "@/ui";
import { useApp, useDriveStatus } from "@/state/AppContext";
import { MemberPicker } from "./MemberPicker";
import { navCounts, type NavCounts } from "./navCounts";
import { afterPaint } from "@/engines/slices";
import type { LoadedPortfolio } from "@/data/portfolio";
import { changesBefore, portfolioQueryKeys, usePortfolio } from "@/state/portfolioQueries";
import { todayIso } from "@/engines/dates";
import { keepSidebar, useKeptSidebar } from "./keptSidebar";
import { useBesideScreen } from "@/ui/screenReady";

interface Entry {
  label: string;
  path: string;
  icon: LucideIcon;
  count?: keyof NavCounts;
  end?: boolean;
}

const SECTIONS: ReadonlyArray<{ heading?: string; entries: ReadonlyArray<Entry> }> = [
  {
    heading: "Overview",
    entries: [
      { label: "Dashboard", path: "/", icon: LayoutDashboard, end: true },
      { label: "Wealth growth", path: "/reports", icon: TrendingUp },
      { label: "Cash flow", path: "/cashflow", icon: ArrowLeftRight },
      { label: "Tax planner", path: "/tax", icon: Calculator },
    ],
  },
  {
    heading: "Assets",
    entries: [
      { label: "Investments", path: "/investments", icon: LineChart, count: "investments" },
      { label: CATEGORY_PAGES.fixed.label, path: CATEGORY_PAGES.fixed.path, icon: Landmark, count: "fixed" },
      { label: CATEGORY_PAGES.property.label, path: CATEGORY_PAGES.property.path, icon: Home, count: "property" },
      { label: CATEGORY_PAGES.insurance.label, path: CATEGORY_PAGES.insurance.path, icon: ShieldCheck, count: "insurance" },
    ],
  },
  {
    heading: "Liabilities",
    entries: [{ label: CATEGORY_PAGES.loan.label, path: CATEGORY_PAGES.loan.path, icon: Wallet, count: "loan" }],
  },
  {
    heading: "Records",
    entries: [
      { label: "Documents vault", path: "/vault", icon: FolderLock },
      { label: "Import statements", path: "/import", icon: FileUp },
    ],
  },
  {
    entries: [
      { label: "Family members", path: "/members", icon: Users },
      { label: "Settings", path: "/settings", icon: Settings },
    ],
  },
];

/** "Prices · 12 min ago", the local date when older than a day, or "not fetched". */
export function pricesLine(updatedAt: string | null | undefined, now: Date | number = Date.now()): string {
  if (!updatedAt) return "Prices · not fetched";
  return `Prices · ${timeAgo(updatedAt, now) ?? fmtInstantDate(updatedAt)}`;
}

/**
 * The view's portfolio, handed up as it loads; its loading never holds the screen beside it.
 * `read`: false to take it only once the screen has built it.
 */
function PortfolioFeed({ read, onLoaded }: { read: boolean; onLoaded: (loaded: LoadedPortfolio | undefined) => void }) {
  const { memberId } = useApp();
  useBesideScreen(portfolioQueryKeys(memberId));
  const { data } = usePortfolio(undefined, { read });
  useEffect(() => onLoaded(data), [data, onLoaded]);
  return null;
}

/**
 * `screenShown`: whether the screen beside it is drawn. The sidebar's figures need the whole
 * portfolio; they are built once the screen is drawn, so a screen that shows none of it never
 * waits for it, and drawn as soon as a screen that shows it has built it.
 */
export function Sidebar({ screenShown = true }: { screenShown?: boolean }) {
  const { lock, memberId } = useApp();
  const [figuresDue, setFiguresDue] = useState(screenShown);
  const [portfolio, setPortfolio] = useState<LoadedPortfolio>();
  const drive = useDriveStatus();
  const [locking, setLocking] = useState(false);
  const model = portfolio?.p;
  const today = todayIso();
  // Until the view's model is built, the counts kept from the last one drawn, while nothing changed.
  const kept = useKeptSidebar(memberId, today, !portfolio).data ?? null;
  const liveCounts = useMemo(() => (model ? navCounts(model) : null), [model]);
  const counts = liveCounts ?? kept?.counts ?? null;
  const statusSettings = portfolio ? portfolio.raw.settings : kept?.settings;
  const rows = portfolio?.raw;
  useEffect(() => {
    if (!rows || !liveCounts) return;
    // Written only when they differ from what is kept, at the count the rows were read at.
    const changes = changesBefore(rows);
    if (changes !== undefined) void keepSidebar(memberId, today, changes, liveCounts);
  }, [rows, liveCounts, memberId, today]);
  const driveLine = backupStatusLine(drive.data);
  const nav = useRef<HTMLElement>(null);
  const { pathname } = useLocation();

  // Once the first screen has been painted ready, never again held back.
  useEffect(() => {
    if (!screenShown || figuresDue) return;
    let live = true;
    void afterPaint().then(() => {
      if (live) setFiguresDue(true);
    });
    return () => {
      live = false;
    };
  }, [screenShown, figuresDue]);

  // In a short window the list scrolls; the current page's entry is kept in sight, also when the
  // window is made smaller.
  useEffect(() => {
    const show = () => nav.current?.querySelector<HTMLElement>("[aria-current=page]")?.scrollIntoView?.({ block: "nearest" });
    show();
    window.addEventListener("resize", show);
    return () => window.removeEventListener("resize", show);
  }, [pathname]);

  return (
    <aside
      className="no-print flex h-full w-[224px] shrink-0 flex-col bg-side text-side-ink"
      // Whoever waits for the window fully drawn (the bench) waits for these figures too.
      data-ready={portfolio || kept ? "true" : "false"}
    >
      <PortfolioFeed read={figuresDue} onLoaded={setPortfolio} />
      <div className="px-4 pt-5 pb-4">
        <Logo tone="reverse" height={21} />
      </div>
      <div className="px-3">
        <MemberPicker />
      </div>
      <nav
        ref={nav}
        aria-label="Main"
        className="mt-3 min-h-0 flex-1 overflow-y-auto px-3 pb-3 [&::-webkit-scrollbar]:w-1.5 [&::-webkit-scrollbar-thumb]:rounded-full [&::-webkit-scrollbar-thumb]:bg-side-2"
      >
        {SECTIONS.map((s, i) => (
          <div key={i} className={cx("mt-3", !s.heading && "border-t border-side-2 pt-3")}>
            {s.heading && <div className="label-caps px-2.5 pb-1 !text-side-muted/80">{s.heading}</div>}
            <ul>
              {s.entries.map((e) => {
                const n = e.count && counts ? counts[e.count] : 0;
                return (
                  <li key={e.path}>
                    <NavLink
                      to={e.path}
                      end={e.end}
                      className={({ isActive }) =>
                        cx(
                          "flex h-8 items-center gap-2.5 rounded-md px-2.5 text-[13.5px]",
                          isActive ? "bg-side-active font-medium text-side-ink" : "text-side-muted hover:bg-side-2 hover:text-side-ink",
                        )
                      }
                    >
                      <e.icon aria-hidden className="size-4 shrink-0" />
                      <span className="flex-1 truncate">{e.label}</span>
                      {n > 0 && (
                        <span className="num text-[12px] text-side-muted" aria-label={`${n} ${e.label}`}>
                          {n}
                        </span>
                      )}
                    </NavLink>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </nav>
      <footer className="border-t border-side-2 px-4 py-3 text-[12px] leading-5 text-side-muted" data-testid="sidebar-status">
        <div className="flex items-center gap-1.5">
          <Lock aria-hidden className="size-3" />
          Encrypted on this device
        </div>
        <div className={cx("truncate", driveLine?.tone === "warn" && "font-semibold text-[var(--cat-debt)]")}>
          {driveLine
            ? `Backup · ${driveLine.tone === "warn" ? "⚠ " : ""}${driveLine.text}`
            : `Backup · ${statusSettings ? localBackupText(statusSettings) : "…"}`}
        </div>
        <div className="truncate">{model ? pricesLine(model.pricesUpdatedAt) : statusSettings ? pricesLine(statusSettings.prices_updated_at || null) : "Prices · …"}</div>
        <button
          type="button"
          disabled={locking}
          onClick={() => {
            setLocking(true);
            void lock().finally(() => setLocking(false));
          }}
          className="mt-2 flex h-8 w-full items-center justify-center gap-1.5 rounded-md border border-side-2 text-[13px] font-medium text-side-ink hover:bg-side-2 disabled:opacity-60"
        >
          <Lock aria-hidden className="size-3.5" />
          Lock now
        </button>
      </footer>
    </aside>
  );
}

