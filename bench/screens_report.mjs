// What bench/screens.mjs prints: each ledger's figures as it finishes, then one table of every
// figure that has a goal (and a few that explain them) at each size, side by side.

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const med = (xs) => (xs.length ? median(xs) : undefined);
const top = (xs) => (xs.length ? Math.max(...xs) : undefined);
const f = (ms) => (ms === undefined ? "      –   " : `${ms.toFixed(0).padStart(6)} ms`);
const x = (a, b) => (a === undefined ? "    – " : `${(a / b).toFixed(2).padStart(5)}x`);
const signed = (mib) => `${mib < 0 ? "−" : "+"}${Math.abs(mib).toFixed(0)}`;

/** The median of memory readings, the program and its web process each and their sum. */
function memoryOf(readings) {
  const program = median(readings.map((r) => r.program));
  const web = median(readings.map((r) => r.web));
  return { program, web, total: median(readings.map((r) => r.program + r.web)) };
}

// Every screen's figures on one ledger, by the screen and the phase it was measured in.
function figures(result, screens) {
  const { times, unlocked, first, memory } = result;
  const rows = screens.map((s) => {
    const t = times.get(s.name);
    const read = median(t.read);
    const stRead = med(t.startedRead);
    return {
      name: s.name,
      rows: t.rows,
      read,
      cold: median(t.cold),
      reload: med(t.reload),
      started: med(t.started),
      stRead,
      warm: median(t.warm),
      shown: Math.max(...t.shown),
      gaps: [t.gap.cold, t.gap.warm, t.gap.reload, t.gap.start],
      memory: memoryOf(t.memory),
    };
  });
  const allGaps = [...unlocked.gap, ...first.gap, ...rows.flatMap((r) => r.gaps.flat())];
  return {
    rows,
    enter: [
      ["after a start", first],
      ["after a lock", unlocked],
    ].map(([what, u]) => ({ what, settled: median(u.settled), pressed: median(u.pressed), read: median(u.read), gap: top(u.gap) })),
    gap: top(allGaps),
    lock: memoryOf(memory.lock),
    unlock: memoryOf(memory.unlock),
    relock: memoryOf(memory.relock),
    all: memoryOf(memory.all),
    read: memoryOf(memory.read),
  };
}

/** One ledger's block: the times of every screen, then what each first visit adds to memory. */
export function printLedger(result, screens) {
  const fig = figures(result, screens);
  console.log(`load average after: ${result.load} · ${result.seconds.toFixed(0)} s on this ledger`);
  console.log(`\nScreens are settled when every figure is drawn (the page area's data-ready) and painted; reads are timed on an idle page.`);
  for (const e of fig.enter) {
    console.log(
      `unlock → Overview, ${e.what.padEnd(13)} ${f(e.settled)} after the frame · ${f(e.pressed)} after the press · reading its rows ${f(e.read)} · ${x(e.settled, e.read)} (goal 1.5x) · longest frame gap ${f(e.gap)}`,
    );
  }
  console.log(
    `\nfirst visit: "unlock" is the first after an unlock (clicked to), "reload" the first after a page reload (from the reload), "start" the first after a new program's unlock (from the unlock); ratios against reading its rows`,
  );
  console.log(
    `${"screen".padEnd(16)} ${"rows".padStart(7)} ${"read".padStart(9)}  ${"unlock".padStart(9)} ratio  ${"reload".padStart(9)} ratio  ${"start".padStart(9)} ratio  ${"warm".padStart(9)}  ${"shown max".padStart(9)}  longest gap: unlock/warm/reload/start`,
  );
  for (const r of fig.rows) {
    console.log(
      `${r.name.padEnd(16)} ${String(r.rows).padStart(7)} ${f(r.read)}  ${f(r.cold)} ${x(r.cold, r.read)}  ${f(r.reload)} ${x(r.reload, r.read)}  ${f(r.started)} ${r.started === undefined ? x(undefined) : x(r.started, r.stRead)}  ${f(r.warm)}  ${f(r.shown)}  ${r.gaps.map((g) => (g.length ? top(g).toFixed(0) : "–")).join(" / ")} ms`,
    );
  }
  console.log(`\nlongest frame gap anywhere: ${f(fig.gap)} (goal 100 ms)`);
  const mib = (m) => `${m.total.toFixed(0)} MiB`;
  console.log(
    `memory (program + web process): freshly started lock screen ${mib(fig.lock)} · after its first unlock ${mib(fig.unlock)} (${signed(fig.unlock.total - fig.lock.total)}, goal +250) · after every screen ${mib(fig.all)} (${signed(fig.all.total - fig.lock.total)}, goal +300)`,
  );

  // Each screen's first visit after the unlock, in the order visited, once the page is idle again.
  console.log(`\nmemory after each first visit (MiB), in the order visited, the page idle and a second later; changes are of program + web process`);
  console.log(`${"".padEnd(28)} ${"program".padStart(8)} ${"web".padStart(8)} ${"both".padStart(8)} ${"from lock".padStart(10)} ${"from last".padStart(10)}`);
  const line = (label, m, last) =>
    console.log(
      `${label.padEnd(28)} ${m.program.toFixed(0).padStart(8)} ${m.web.toFixed(0).padStart(8)} ${m.total.toFixed(0).padStart(8)} ${(last ? signed(m.total - fig.lock.total) : "").padStart(10)} ${(last ? signed(m.total - last.total) : "").padStart(10)}`,
    );
  line("freshly started lock screen", fig.lock, null);
  line("after the first unlock", fig.unlock, fig.lock);
  line("after a lock and an unlock", fig.relock, fig.unlock);
  let last = fig.relock;
  for (const r of fig.rows) {
    line(r.name, r.memory, last);
    last = r.memory;
  }
  line("after the warm revisits", fig.all, last);
  line("after the bench's reads too", fig.read, fig.all);
}

/** Every figure with a goal, and the reads and memory steps behind them, at each size. */
export function printSummary(results) {
  const all = results.map((r) => ({ result: r, fig: figures(r, [...r.times.keys()].map((name) => ({ name }))) }));
  const worst = (fig, value) => {
    const ranked = fig.rows.filter((r) => value(r) !== undefined).sort((a, b) => value(b) - value(a));
    return ranked.length ? { v: value(ranked[0]), name: ranked[0].name } : undefined;
  };
  const ratio = (w) => (w ? `${(w.v).toFixed(2)}x ${w.name}` : "–");
  const ms = (w) => (w ? `${w.v.toFixed(0)} ms ${w.name}` : "–");
  const steps = (fig) => {
    let last = fig.relock;
    let best;
    for (const r of fig.rows) {
      const step = r.memory.total - last.total;
      if (!best || step > best.v) best = { v: step, name: r.name };
      last = r.memory;
    }
    return best;
  };
  const lines = [
    ["holdings", "", ({ result }) => String(result.counts.instruments)],
    ["history rows", "", ({ result }) => String(result.counts.history)],
    ["rows every screen reads", "", ({ fig }) => String(fig.rows[0].rows)],
    ["reading them (idle page)", "", ({ fig }) => `${fig.rows[0].read.toFixed(0)} ms`],
    ...[0, 1].map((i) => [
      `unlock → Overview, ${["after a start", "after a lock"][i]}`,
      "≤ 1.5x",
      ({ fig }) => `${(fig.enter[i].settled / fig.enter[i].read).toFixed(2)}x (${fig.enter[i].settled.toFixed(0)} ms)`,
    ]),
    ["first visit after an unlock, worst", "≤ 1.5x", ({ fig }) => ratio(worst(fig, (r) => r.cold / r.read))],
    ["first visit after a reload, worst", "≤ 1.5x", ({ fig }) => ratio(worst(fig, (r) => (r.reload === undefined ? undefined : r.reload / r.read)))],
    ["first visit after a start, worst", "≤ 1.5x", ({ fig }) => ratio(worst(fig, (r) => (r.started === undefined ? undefined : r.started / r.stRead)))],
    ["warm revisit, slowest", "≤ 150 ms", ({ fig }) => ms(worst(fig, (r) => r.warm))],
    ["screen shown, slowest", "≤ 100 ms", ({ fig }) => ms(worst(fig, (r) => r.shown))],
    ["longest frame gap anywhere", "≤ 100 ms", ({ fig }) => `${fig.gap.toFixed(0)} ms`],
    ["memory, freshly started lock screen", "", ({ fig }) => `${fig.lock.total.toFixed(0)} MiB`],
    ["memory after the first unlock", "≤ +250 MiB", ({ fig }) => `${signed(fig.unlock.total - fig.lock.total)} MiB`],
    ["memory after a lock and an unlock", "", ({ fig }) => `${signed(fig.relock.total - fig.lock.total)} MiB`],
    ["memory after every screen", "≤ +300 MiB", ({ fig }) => `${signed(fig.all.total - fig.lock.total)} MiB`],
    ["  of which the web process", "", ({ fig }) => `${signed(fig.all.web - fig.lock.web)} MiB`],
    ["largest step of one first visit", "", ({ fig }) => {
      const s = steps(fig);
      return `${signed(s.v)} MiB ${s.name}`;
    }],
    ["time on this ledger", "", ({ result }) => `${result.seconds.toFixed(0)} s`],
  ];
  const width = 26;
  console.log(`\nsummary (medians; "worst" and "slowest" name the screen)`);
  console.log(`${"figure".padEnd(38)} ${"goal".padEnd(11)} ${all.map(({ result }) => `${result.transactions.toLocaleString("en-US")} transactions`.padEnd(width)).join(" ")}`);
  for (const [label, goal, value] of lines) console.log(`${label.padEnd(38)} ${goal.padEnd(11)} ${all.map((a) => value(a).padEnd(width)).join(" ")}`);
}
