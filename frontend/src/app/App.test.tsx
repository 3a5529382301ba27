import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router";
import { QueryClientProvider } from "@tanstack/react-query";
import { installFakeShell, type FakeShell } from "@/test/fakeShell";
import { renderPage } from "@/test/render";
import { createQueryClient } from "@/state/queryClient";
import { FeedbackProvider } from "@/ui";
import { App, startPage, WINDOW_RELOADED } from "./App";
// The unlocked application is a chunk of its own; loaded here, its first render after an unlock
// does not wait for the whole application to be transformed.
import "./Unlocked";
import { AppRoutes, NpsDetailRedirect } from "./routes";
import { TXN_STARTS_SQL } from "@/data/portfolio";
import { HISTORY_STARTS_SQL } from "@/data/historyRebuild";

afterEach(() => delete window.__BRISVALE_IPC__);

function vault(initial: { exists: boolean; unlocked: boolean }, extra: FakeShell["handlers"] = {}) {
  const state = { ...initial };
  const shell = installFakeShell({
    vault_status: () => ({ ...state, data_dir: "/data" }),
    vault_lock: () => {
      state.unlocked = false;
      return null;
    },
    vault_unlock: () => {
      state.unlocked = true;
      return null;
    },
    db_query: ({ sql }) =>
      String(sql).startsWith("SELECT key, value FROM settings")
        ? [{ key: "family_name", value: "Rao Family" }]
        : [],
    ...extra,
  });
  return { state, shell };
}

test("outside the window the page explains how to start it and calls nothing", () => {
  renderPage(<App />);
  expect(screen.getByRole("heading", { name: "Brisvale runs as a desktop app" })).toBeInTheDocument();
  expect(screen.getByText("bash scripts/run.sh")).toBeInTheDocument();
});

test("with the status the page started with, the lock screen is the first screen and nothing is asked again", () => {
  const { shell } = vault({ exists: true, unlocked: false });
  renderPage(<App firstStatus={{ exists: true, unlocked: false, data_dir: "/data" }} />);
  expect(screen.getByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(shell.called("vault_status")).toHaveLength(0);
});

test("loaded again after its process ended, the page says so once and takes the note off its address", () => {
  vault({ exists: true, unlocked: false });
  window.history.replaceState(null, "", "/index.html?reloaded=1#/");
  renderPage(<App firstStatus={{ exists: true, unlocked: false, data_dir: "/data" }} />);
  expect(screen.getByText(WINDOW_RELOADED)).toBeInTheDocument();
  expect(screen.getByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(window.location.search).toBe("");
  expect(window.location.hash).toBe("#/");
  window.history.replaceState(null, "", "/");
});

test("a failed status call leaves the page on the first-run side", async () => {
  installFakeShell({
    vault_status: () => {
      throw "boom";
    },
  });
  renderPage(<App />);
  expect(await screen.findByRole("heading", { name: "Set up your family ledger" })).toBeInTheDocument();
});

test("unlock, see the family, lock: the cache is emptied and the lock screen returns", async () => {
  const { shell } = vault({ exists: true, unlocked: false });
  const user = userEvent.setup();
  const { client } = renderPage(<App />);
  await user.type(await screen.findByLabelText("Master password"), "whatever1{Enter}");
  expect(await screen.findByRole("navigation", { name: "Main" })).toBeInTheDocument();
  await waitFor(() => expect(client.getQueryData(["members"])).toEqual([]));
  expect(screen.getByTestId("member-picker")).toHaveTextContent("Whole family");

  await user.click(screen.getByRole("button", { name: "Lock now" }));
  expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(shell.called("vault_lock")).toHaveLength(1);
  expect(client.getQueryCache().getAll()).toHaveLength(0);
});

test("a failed lock still clears the cache and shows the lock screen", async () => {
  vault(
    { exists: true, unlocked: true },
    {
      vault_lock: () => {
        throw "disk full";
      },
    },
  );
  const user = userEvent.setup();
  const { client } = renderPage(<App />);
  await screen.findByRole("navigation", { name: "Main" });
  await user.click(screen.getByRole("button", { name: "Lock now" }));
  expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(screen.queryByRole("navigation", { name: "Main" })).toBeNull();
  expect(client.getQueryCache().getAll()).toHaveLength(0);
  expect(screen.getByRole("alert")).toHaveTextContent("The disk is full. Free some space and try again.");
});

describe("routes", () => {
  function Where() {
    const loc = useLocation();
    return <output data-testid="where">{`${loc.pathname} ${loc.key}`}</output>;
  }
  const renderAt = (path: string) =>
    renderPage(
      <>
        <AppRoutes />
        <Routes>
          <Route path="*" element={<Where />} />
        </Routes>
      </>,
      { path },
    );

  test("an NPS detail address shows the holding address and leaves no history entry", async () => {
    function Back() {
      const navigate = useNavigate();
      return <button onClick={() => navigate(-1)}>back</button>;
    }
    render(
      <MemoryRouter initialEntries={["/start", "/fixed/nps/12"]} initialIndex={1}>
        <Routes>
          <Route path="/fixed/nps/:id" element={<NpsDetailRedirect />} />
          <Route path="*" element={<Where />} />
        </Routes>
        <Back />
      </MemoryRouter>,
    );
    await waitFor(() => expect(screen.getByTestId("where").textContent).toMatch(/^\/fixed\/12 /));
    await userEvent.click(screen.getByText("back"));
    await waitFor(() => expect(screen.getByTestId("where").textContent).toMatch(/^\/start /));
  });

  test("an unknown address goes to the start", async () => {
    renderAt("/no/such/page");
    await waitFor(() => expect(screen.getByTestId("where").textContent).toMatch(/^\/ /));
  });
});

test("the ledger is read the moment it opens, while the application draws, and its screens take that read", async () => {
  const TXNS = TXN_STARTS_SQL;
  const order: string[] = [];
  const state = { exists: true, unlocked: false };
  const shell = installFakeShell({
    vault_status: () => {
      order.push("status");
      return { ...state, data_dir: "/data" };
    },
    vault_unlock: () => {
      state.unlocked = true;
      return null;
    },
    db_query: ({ sql }) => {
      if (sql === TXNS) order.push(document.querySelector("nav") ? "ledger after the frame" : "ledger");
      return [];
    },
  });
  const user = userEvent.setup();
  const { client } = renderPage(<App />);
  await user.type(await screen.findByLabelText("Master password"), "whatever1{Enter}");
  await screen.findByRole("navigation", { name: "Main" });
  await waitFor(() => expect(client.getQueryData(["portfolio", null])).toBeDefined());
  // Asked after the status that brings the application on screen, before it is drawn; the only
  // calls before it are statuses (those the ledger's change count is read with among them).
  expect(order[0]).toBe("status");
  expect(order.filter((o) => o !== "status")).toEqual(["ledger"]);
  expect(shell.called("db_query").filter((a) => a.sql === TXNS)).toHaveLength(1);
});

// A reload finds the ledger open: a screen that shows the portfolio has the ledger read as soon
// as the ledger is known to be set up, before the frame is drawn; one that shows nothing of it
// is drawn first, and the ledger is read after it for the sidebar's figures.
test.each([
  ["/", "before the frame"],
  ["/settings", "after the screen"],
])("a ledger found open on %s is read %s", async (path, when) => {
  const TXNS = TXN_STARTS_SQL;
  const reads: string[] = [];
  vault(
    { exists: true, unlocked: true },
    {
      db_query: ({ sql }) => {
        if (sql === TXNS) reads.push(document.querySelector("main[data-ready=true]") ? "after the screen" : document.querySelector("nav") ? "with the frame" : "before the frame");
        return String(sql).startsWith("SELECT key, value FROM settings") ? [{ key: "family_name", value: "Rao Family" }] : [];
      },
    },
  );
  renderPage(<App />, { path });
  await waitFor(() => expect(document.querySelector("main[data-ready=true]")).not.toBeNull());
  await waitFor(() => expect(reads.length).toBeGreaterThan(0));
  // Later reads (the first refresh's, once the screen is drawn) do not say when the first came.
  expect(reads[0]).toBe(when);
});

// The sidebar's kept counts are a small read the ledger would answer only after the whole
// ledger's rows: each screen asks for them before those.
test.each(["/", "/cashflow", "/investments", "/settings"])("a ledger found open on %s has the sidebar's kept counts asked for before its rows", async (path) => {
  const asked: string[] = [];
  vault(
    { exists: true, unlocked: true },
    {
      db_query: ({ sql, params }) => {
        if (String(sql).includes("FROM kept_figures") && (params as unknown[])[0] === "sidebar:family") asked.push("sidebar");
        if (sql === TXN_STARTS_SQL) asked.push("ledger");
        return String(sql).startsWith("SELECT key, value FROM settings") ? [{ key: "family_name", value: "Rao Family" }] : [];
      },
    },
  );
  renderPage(<App />, { path });
  await waitFor(() => expect(asked).toContain("ledger"));
  expect(asked.indexOf("sidebar")).toBeGreaterThanOrEqual(0);
  expect(asked.indexOf("sidebar")).toBeLessThan(asked.indexOf("ledger"));
});

test("a ledger found open whose first run was cut short is locked, so its password takes it through the setup again", async () => {
  const { shell } = vault(
    { exists: true, unlocked: true },
    { db_query: ({ sql }) => (String(sql).includes("family_name") ? [{ family: null, rows: 0 }] : []) },
  );
  renderPage(<App />);
  expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(shell.called("vault_lock")).toHaveLength(1);
  expect(screen.queryByRole("navigation", { name: "Main" })).toBeNull();
});

// The ledger answers one read at a time: a growth screen's history is asked for with the ledger,
// and read while the ledger's replies are taken apart, not once they all are.
test("a ledger found open on a screen that draws growth has its history asked for with the ledger", async () => {
  const asked: string[] = [];
  let historyAsked = () => {};
  const history = new Promise<void>((r) => (historyAsked = r));
  vault(
    { exists: true, unlocked: true },
    {
      db_query: async ({ sql }) => {
        if (sql === HISTORY_STARTS_SQL) {
          asked.push("history");
          historyAsked();
        }
        // The ledger's transactions come in only once the history has been asked for.
        if (sql === TXN_STARTS_SQL) {
          asked.push("ledger");
          await history;
        }
        return String(sql).startsWith("SELECT key, value FROM settings") ? [{ key: "family_name", value: "Rao Family" }] : [];
      },
    },
  );
  renderPage(<App />, { path: "/" });
  await waitFor(() => expect(asked).toContain("history"));
  await waitFor(() => expect(document.querySelector("main[data-ready=true]")).not.toBeNull());
});

// As the page starts (main.tsx): the status, and for a ledger found open its opening, begun before
// anything is drawn; then the page drawn with what was begun.
async function startAt(path: string) {
  const client = createQueryClient();
  const start = await startPage(client, path);
  const drawn = () =>
    render(
      <QueryClientProvider client={client}>
        <FeedbackProvider>
          <MemoryRouter initialEntries={[path]}>
            <App firstStatus={start.status} opening={start.opening} />
          </MemoryRouter>
        </FeedbackProvider>
      </QueryClientProvider>,
    );
  return { client, start, drawn };
}

const FAMILY_ROW = [{ key: "family_name", value: "Rao Family" }];
const isSetupCheck = (sql: unknown) => String(sql).includes("AS family");

// A reload finds the ledger open: the screen's reads are asked for once, before React draws, and
// the screen is drawn from them.
test.each(["/", "/investments", "/settings"])("a page started on %s with the ledger open asks its reads ahead, once, and draws from them", async (path) => {
  const ledgerReads: string[] = [];
  const shell = installFakeShell({
    vault_status: () => ({ exists: true, unlocked: true, data_dir: "/data" }),
    drive_status: () => ({ connected: false, built_in: false, account: null, auto: false, busy: false, last_ok_at: null, last_error: null, pending: false }),
    db_query: ({ sql }) => {
      if (sql === TXN_STARTS_SQL) ledgerReads.push(document.querySelector("main[data-ready=true]") ? "after the screen" : "before the screen");
      return isSetupCheck(sql) ? [{ family: "Rao Family", rows: 3 }] : String(sql).startsWith("SELECT key, value FROM settings") ? FAMILY_ROW : [];
    },
  });
  const { start, drawn } = await startAt(path);
  expect(start.status?.unlocked).toBe(true);
  expect(await start.opening).toBe(true);
  const sidebar = (a: Record<string, unknown>) => String(a.sql).includes("FROM kept_figures") && (a.params as unknown[])[0] === "sidebar:family";
  // Asked before anything is drawn: the setup check, the sidebar's kept counts and, for a screen
  // that shows the portfolio, the ledger.
  const ahead = shell.called("db_query");
  expect(ahead.filter((a) => isSetupCheck(a.sql))).toHaveLength(1);
  expect(ahead.filter(sidebar)).toHaveLength(1);
  // Every row of the ledger has been asked for: the transactions' pieces follow the first reply.
  expect(ahead.some((a) => a.sql === TXN_STARTS_SQL)).toBe(path !== "/settings");

  drawn();
  await waitFor(() => expect(document.querySelector("main[data-ready=true]")).not.toBeNull());
  await waitFor(() => expect(document.querySelector("aside[data-ready=true]")).not.toBeNull());
  const all = shell.called("db_query");
  expect(all.filter((a) => isSetupCheck(a.sql))).toHaveLength(1);
  expect(all.filter(sidebar)).toHaveLength(1);
  // The screen is drawn from the ledger's rows read ahead; one that shows nothing of the portfolio
  // has them read for the sidebar once it is drawn. (Later reads follow the first refresh's writes.)
  await waitFor(() => expect(ledgerReads.length).toBeGreaterThan(0));
  expect(ledgerReads[0]).toBe(path === "/settings" ? "after the screen" : "before the screen");
  expect(ledgerReads.filter((r) => r === "before the screen")).toHaveLength(path === "/settings" ? 0 : 1);
});

test("a page started on the lock screen reads nothing of the ledger", async () => {
  const shell = installFakeShell({
    vault_status: () => ({ exists: true, unlocked: false, data_dir: "/data" }),
    db_query: () => {
      throw "locked";
    },
  });
  const { start, drawn } = await startAt("/investments");
  expect(start.opening).toBeUndefined();
  drawn();
  expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeInTheDocument();
  expect(shell.calls.map((c) => c.cmd)).toEqual(["vault_status"]);
});

test("a page started on a ledger whose first run was cut short reads none of its rows and locks it", async () => {
  const shell = installFakeShell({
    vault_status: () => ({ exists: true, unlocked: true, data_dir: "/data" }),
    vault_lock: () => null,
    db_query: ({ sql }) => (isSetupCheck(sql) ? [{ family: null, rows: 0 }] : []),
  });
  const { start, drawn } = await startAt("/");
  expect(await start.opening).toBe(false);
  drawn();
  await waitFor(() => expect(shell.called("vault_lock")).toHaveLength(1));
  expect(shell.called("db_query").map((a) => a.sql)).toEqual([expect.stringContaining("AS family")]);
});
