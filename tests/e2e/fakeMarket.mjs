// A loopback stand-in for every market-data service the program asks: chart quotes and
// histories, instrument search, exchange rates, fund NAV histories, the AMFI scheme list
// and the exchange's equity lists. Replies have the shapes the native readers parse.
// A test sets what it answers (setQuote, setScheme, ...) and can turn it into a dead port
// (kill) and back (revive) while the program keeps the same base URLs.
import { createServer } from "node:http";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export const todayUtc = () => new Date().toISOString().slice(0, 10);

/** Days before or after an ISO date. */
export function shiftDate(date, days) {
  const d = new Date(`${date}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
}

// Market times fall in the exchange's day whatever the reader's zone: 10:00 UTC.
const unix = (date) => Math.floor(Date.parse(`${date}T10:00:00Z`) / 1000);
const ddMmmYyyy = (date) => `${date.slice(8, 10)}-${MONTHS[Number(date.slice(5, 7)) - 1]}-${date.slice(0, 4)}`;
const ddMmYyyy = (date) => `${date.slice(8, 10)}-${date.slice(5, 7)}-${date.slice(0, 4)}`;

function defaults() {
  const today = todayUtc();
  const quotes = new Map(
    [
      ["^NSEI", 24150.5, 24010.2],
      ["^BSESN", 79520.1, 79100.4],
      ["^GSPC", 5890.3, 5870.9],
      ["^IXIC", 19210.7, 19150.2],
      ["USDINR=X", 84.72, 84.65],
      ["GC=F", 2650.4, 2641.1],
    ].map(([symbol, price, prevClose]) => [symbol, { price, prevClose, currency: symbol === "GC=F" ? "USD" : "INR", date: today }]),
  );
  return {
    quotes,
    history: new Map(),
    dividends: new Map(),
    hits: [],
    fx: new Map([["USD", { rate: 84.72, date: today }]]),
    fxHistory: new Map(),
    schemes: new Map(),
    navHistory: new Map(),
    equities: [],
    symbolChanges: [],
  };
}

function chartReply(symbol, state, query) {
  const quote = state.quotes.get(symbol);
  let points = state.history.get(symbol);
  if (!points && quote) {
    points = [];
    if (quote.prevClose != null) points.push({ date: shiftDate(quote.date, -1), close: quote.prevClose });
    points.push({ date: quote.date, close: quote.price });
  }
  if (!points && !state.dividends.has(symbol)) return null;
  points = points ?? [];
  const p1 = query.get("period1");
  const p2 = query.get("period2");
  if (p1 && p2) points = points.filter((p) => unix(p.date) >= Number(p1) && unix(p.date) <= Number(p2));
  else if (query.get("range") === "5d") points = points.slice(-5);
  const result = {
    meta: {
      symbol,
      currency: quote?.currency ?? "INR",
      regularMarketPrice: quote?.price ?? points.at(-1)?.close ?? null,
      regularMarketTime: unix(quote?.date ?? points.at(-1)?.date ?? todayUtc()),
      previousClose: quote?.prevClose ?? null,
    },
    timestamp: points.map((p) => unix(p.date)),
    indicators: {
      quote: [{ close: points.map((p) => p.close), high: points.map((p) => p.high ?? p.close) }],
      adjclose: [{ adjclose: points.map((p) => p.close) }],
    },
  };
  if ((query.get("events") ?? "").includes("div")) {
    const ev = state.dividends.get(symbol) ?? { dividends: [], splits: [] };
    result.events = {
      dividends: Object.fromEntries(ev.dividends.map((d) => [String(unix(d.date)), { amount: d.amount, date: unix(d.date) }])),
      splits: Object.fromEntries(
        ev.splits.map((s) => [String(unix(s.date)), { date: unix(s.date), numerator: s.numerator, denominator: s.denominator }]),
      ),
    };
  }
  return { chart: { result: [result], error: null } };
}

function navAll(state) {
  const lines = ["Scheme Code;ISIN Div Payout/ ISIN Growth;ISIN Div Reinvestment;Scheme Name;Net Asset Value;Date", ""];
  const byCategory = new Map();
  for (const s of state.schemes.values()) {
    const c = s.category ?? "Equity Scheme - Large Cap Fund";
    if (!byCategory.has(c)) byCategory.set(c, []);
    byCategory.get(c).push(s);
  }
  for (const [category, schemes] of byCategory) {
    lines.push(`Open Ended Schemes(${category})`, "", "Example Mutual Fund", "");
    for (const s of schemes) {
      lines.push(`${s.code};${s.isinGrowth ?? "-"};${s.isinReinv ?? "-"};${s.name};${s.nav};${ddMmmYyyy(s.date ?? todayUtc())}`);
    }
    lines.push("");
  }
  return lines.join("\r\n");
}

function route(state, url) {
  const path = decodeURIComponent(url.pathname);
  const q = url.searchParams;
  let m;
  if ((m = path.match(/^\/v8\/finance\/chart\/(.+)$/))) {
    const reply = chartReply(m[1], state, q);
    if (!reply) return [404, { chart: { result: null, error: { code: "Not Found", description: "No data found, symbol may be delisted" } } }];
    return [200, reply];
  }
  if (path === "/v1/finance/search") {
    const text = (q.get("q") ?? "").toLowerCase();
    const quotes = state.hits.filter((h) => `${h.symbol} ${h.longname ?? ""} ${h.shortname ?? ""}`.toLowerCase().includes(text));
    return [200, { quotes: quotes.slice(0, 12), news: [] }];
  }
  if (path === "/latest") {
    const wanted = (q.get("to") ?? "").split(",").filter(Boolean);
    const rates = {};
    let date = todayUtc();
    for (const c of wanted) {
      const r = state.fx.get(c);
      if (r) {
        rates[c] = 1 / r.rate;
        date = r.date;
      }
    }
    return [200, { amount: 1, base: "INR", date, rates }];
  }
  if ((m = path.match(/^\/(\d{4}-\d{2}-\d{2})\.\.$/))) {
    const currency = q.get("from");
    const points = (state.fxHistory.get(currency) ?? []).filter((p) => p.date >= m[1]);
    return [200, { amount: 1, base: currency, start_date: m[1], rates: Object.fromEntries(points.map((p) => [p.date, { INR: p.rate }])) }];
  }
  if ((m = path.match(/^\/mf\/(\d+)$/))) {
    const points = state.navHistory.get(m[1]);
    const scheme = state.schemes.get(m[1]);
    const list = points ?? (scheme ? [{ date: scheme.date ?? todayUtc(), nav: scheme.nav }] : []);
    // Newest first, as the service sends them.
    const data = [...list].sort((a, b) => (a.date < b.date ? 1 : -1)).map((p) => ({ date: ddMmYyyy(p.date), nav: String(p.nav) }));
    return [200, { meta: { scheme_code: Number(m[1]), scheme_name: scheme?.name ?? "" }, data, status: "SUCCESS" }];
  }
  if (path === "/spages/NAVAll.txt") return [200, navAll(state), "text/plain"];
  if (path === "/content/equities/EQUITY_L.csv") {
    const rows = state.equities.map((e) => `${e.symbol},${e.name},EQ,${e.listed ? ddMmmYyyy(e.listed) : ""},1,1,${e.isin},1`);
    return [200, ["SYMBOL,NAME OF COMPANY, SERIES, DATE OF LISTING, PAID UP VALUE, MARKET LOT, ISIN NUMBER, FACE VALUE", ...rows].join("\n"), "text/csv"];
  }
  if (path === "/content/equities/symbolchange.csv") {
    const rows = state.symbolChanges.map((c) => `${c.name},${c.old},${c.new},${c.date ? ddMmmYyyy(c.date) : ""}`);
    return [200, ["NAME OF THE COMPANY,OLD SYMBOL,NEW SYMBOL,EFFECTIVE DATE", ...rows].join("\n"), "text/csv"];
  }
  return [404, { error: "not found" }];
}

const URL_VARS = [
  "BRISVALE_CHART_URL",
  "BRISVALE_SEARCH_URL",
  "BRISVALE_FX_URL",
  "BRISVALE_NAV_URL",
  "BRISVALE_AMFI_PORTAL_URL",
  "BRISVALE_AMFI_WWW_URL",
  "BRISVALE_NSE_URL",
];

/** The environment that points every market service at base. */
export function marketEnv(base) {
  return Object.fromEntries(URL_VARS.map((v) => [v, base]));
}

export class FakeMarket {
  constructor() {
    this.state = defaults();
    this.requests = [];
    this.port = 0;
    this.sockets = new Set();
    this.holding = null;
    this.held = [];
    this.answeredHeld = 0;
  }

  /** Requests whose URL matches wait for release() before they are answered. */
  hold(match) {
    this.holding = match;
  }

  /** Answers every held request and holds no more. */
  release() {
    this.holding = null;
    const waiting = this.held;
    this.held = [];
    for (const answer of waiting) answer();
  }

  get base() {
    return `http://127.0.0.1:${this.port}`;
  }

  get env() {
    return marketEnv(this.base);
  }

  async listen(port = this.port) {
    this.server = createServer((req, res) => {
      const url = new URL(req.url, "http://127.0.0.1");
      this.requests.push({ path: url.pathname, query: Object.fromEntries(url.searchParams) });
      const answer = () => {
        const [status, body, type = "application/json"] = route(this.state, url);
        res.writeHead(status, { "content-type": type });
        res.end(typeof body === "string" ? body : JSON.stringify(body));
      };
      if (this.holding && this.holding(url)) {
        this.held.push(() => {
          answer();
          this.answeredHeld += 1;
        });
      } else answer();
    });
    this.server.on("connection", (s) => {
      this.sockets.add(s);
      s.on("close", () => this.sockets.delete(s));
    });
    await new Promise((resolve, reject) => {
      this.server.once("error", reject);
      this.server.listen(port, "127.0.0.1", resolve);
    });
    this.port = this.server.address().port;
    return this;
  }

  /** Closes the port: every request now meets a refused connection. */
  async kill() {
    if (!this.server) return;
    const server = this.server;
    this.server = null;
    for (const s of this.sockets) s.destroy();
    await new Promise((resolve) => server.close(resolve));
  }

  /** Listens again on the same port. */
  async revive() {
    // While the port was closed, a short-lived outbound connection on this machine may have been
    // given it as its local port: wait for that to end rather than fail the flow.
    for (let tries = 0; ; tries++) {
      try {
        return await this.listen(this.port);
      } catch (e) {
        if (e?.code !== "EADDRINUSE" || tries >= 150) throw e;
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
    }
  }

  close() {
    return this.kill();
  }

  /** Forgets every answer set so far (the indicators, gold and the dollar stay). */
  reset() {
    this.state = defaults();
    this.requests = [];
  }

  setQuote(symbol, { price, prevClose = null, currency = "INR", date = todayUtc() }) {
    this.state.quotes.set(symbol, { price, prevClose, currency, date });
  }

  removeQuote(symbol) {
    this.state.quotes.delete(symbol);
  }

  /** Daily or monthly points {date, close, high?}, any order. */
  setHistory(symbol, points) {
    this.state.history.set(symbol, [...points].sort((a, b) => (a.date < b.date ? -1 : 1)));
  }

  /** {dividends: [{date, amount}], splits: [{date, numerator, denominator}]} */
  setDividends(symbol, { dividends = [], splits = [] }) {
    this.state.dividends.set(symbol, { dividends, splits });
  }

  /** Search hits as the service sends them: {symbol, longname, shortname, exchDisp, quoteType}. */
  setSearchHits(hits) {
    this.state.hits = hits;
  }

  /** Rupees per unit of the currency. */
  setFx(currency, rate, date = todayUtc()) {
    this.state.fx.set(currency, { rate, date });
  }

  setFxHistory(currency, points) {
    this.state.fxHistory.set(currency, points);
  }

  /** A scheme of the AMFI list: {code, name, isinGrowth, isinReinv, nav, date, category}. */
  setScheme(scheme) {
    this.state.schemes.set(String(scheme.code), { ...scheme, code: String(scheme.code) });
  }

  setNavHistory(code, points) {
    this.state.navHistory.set(String(code), points);
  }

  setEquities(listings) {
    this.state.equities = listings;
  }

  setSymbolChanges(changes) {
    this.state.symbolChanges = changes;
  }

  /** Requests whose path starts with prefix. */
  seen(prefix) {
    return this.requests.filter((r) => r.path.startsWith(prefix));
  }
}

/** Starts a fake market on a free loopback port. */
export function startFakeMarket() {
  return new FakeMarket().listen(0);
}
