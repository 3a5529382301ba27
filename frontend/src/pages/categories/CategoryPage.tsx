/**
 * Property & gold, insurance or loans as one list: the category's headline figures, then a block per
 * asset type with its own table, and the pickers that start the asset editor for a new holding.
 */
import { useState } from "react";
import { useNavigate } from "react-router";
import { useApp, useInvalidateAll, useMembers, useViewName } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { ASSET_TYPES, ASSET_TYPE_BY_KEY, assetPath, readNumber, type ScreenCategory } from "@/engines/catalog";
import { MONTHS_SHORT, parseIsoDate, todayIso } from "@/engines/dates";
import { loanKinds } from "@/engines/loans/kinds";
import { inr, inrShort } from "@/engines/money";
import type { PortfolioModel } from "@/engines/portfolio";
import type { Steps } from "@/engines/slices";
import { AssetEditor } from "@/pages/assets/AssetEditor";
import { HoldingsTable } from "@/pages/assets/HoldingsTable";
import { Badge, Button, EmptyState, Loading, Modal, NotTrackingChips, OptionPicker, PageHeader, SectionCard, SignedValue, SummaryBlock, useToast, type AllocItem, type Kpi, failureText } from "@/ui";
import { useBuiltInSlices } from "@/ui/useBuiltInSlices";
import { usePartsInTurn } from "@/ui/usePartsInTurn";
import { categoryColumns } from "./categoryColumns";
import {
  blockStats,
  CATEGORY_HEADERS,
  categoryRow,
  PROPERTY_PRESETS,
  timeLeft,
  typeBlock,
  type CategoryRow,
} from "./categoryRows";
import { count } from "@/engines/plural";

type Category = Exclude<ScreenCategory, "fixed">;

const ADD_LABEL: Readonly<Record<Category, string>> = {
  property: "Add property or gold",
  insurance: "Add policy",
  loan: "Add loan",
};

type Picker = "types" | "loan" | "property" | null;
interface Editing {
  type: string;
  presets?: Record<string, unknown>;
}

const typesOf = (category: Category) => ASSET_TYPES.filter((t) => t.category === category);
const dayMonth = (d: string) => {
  const x = parseIsoDate(d);
  return `${x.getDate()} ${MONTHS_SHORT[x.getMonth()]}`;
};
const monthYear = (d: string) => {
  const x = parseIsoDate(d);
  return `${MONTHS_SHORT[x.getMonth()]} ${x.getFullYear()}`;
};

/**
 * The three lists share this component at the same place in the page, so going from one to
 * another would otherwise keep the last list's state (an open picker, a half-filled editor) and
 * its elements; each category starts afresh.
 */
export function CategoryPage({ category }: { category: Category }) {
  return <CategoryList key={category} category={category} />;
}

function CategoryList({ category }: { category: Category }) {
  const { memberId, setMemberId } = useApp();
  const viewName = useViewName();
  const portfolio = usePortfolio(memberId);
  const members = useMembers();
  const invalidate = useInvalidateAll();
  const toast = useToast();
  const navigate = useNavigate();
  const [picker, setPicker] = useState<Picker>(null);
  const [editing, setEditing] = useState<Editing | null>(null);
  const header = CATEGORY_HEADERS[category];
  const types = typesOf(category);
  const today = todayIso();
  const loaded = portfolio.data?.p;
  const built = useBuiltInSlices(loaded, `category-rows:${category}:${today}`, () => categoryRowSteps(loaded!, category, today));
  // The headline figures first, the tables below them once those are painted: one commit of the
  // whole list held the window for both.
  const parts = usePartsInTurn([!!built, !!built]);

  const startAdd = () => {
    if (category === "loan") return setPicker("loan");
    if (types.length === 1) return setEditing({ type: types[0].type });
    setPicker("types");
  };
  const addType = (type: string) => {
    if (type === "real_estate") return setPicker("property");
    if (type === "loan") return setPicker("loan");
    setPicker(null);
    setEditing({ type });
  };

  const addButton = (
    <Button variant="primary" onClick={startAdd}>
      {ADD_LABEL[category]}
    </Button>
  );

  const dialogs = (
    <>
      {picker === "types" && (
        <Modal open onClose={() => setPicker(null)} title="What would you like to add?" width={680}>
          <OptionPicker
            options={types.map((t) => ({ key: t.type, label: t.label, short: t.short, note: t.closedToNew ? "existing holdings only" : undefined }))}
            onPick={addType}
          />
        </Modal>
      )}
      {picker === "loan" && (
        <Modal open onClose={() => setPicker(null)} title="What kind of loan?" width={680}>
          <OptionPicker
            options={loanKinds.map((k) => ({ key: k.key, label: k.label, short: k.blurb }))}
            onPick={(key) => {
              const kind = loanKinds.find((k) => k.key === key)!;
              setPicker(null);
              setEditing({ type: "loan", presets: { ...kind.presets, kind: kind.label } });
            }}
          />
        </Modal>
      )}
      {picker === "property" && (
        <Modal open onClose={() => setPicker(null)} title="What kind of property?" width={680}>
          <OptionPicker
            options={PROPERTY_PRESETS.map((p) => ({ key: p.key, label: p.label, short: p.short }))}
            onPick={(key) => {
              const preset = PROPERTY_PRESETS.find((p) => p.key === key)!;
              setPicker(null);
              setEditing({ type: "real_estate", presets: { ...preset.presets } });
            }}
          />
        </Modal>
      )}
      {editing && (
        <AssetEditor
          type={editing.type}
          presets={editing.presets}
          defaultMember={memberId}
          onClose={() => setEditing(null)}
          onSaved={async (id) => {
            const type = editing.type;
            setEditing(null);
            await invalidate();
            toast("Saved");
            if (type === "real_estate" || type === "loan") navigate(assetPath(type, id));
          }}
        />
      )}
    </>
  );

  if (portfolio.isPending || (!portfolio.isError && !built)) {
    return (
      <div>
        <PageHeader eyebrow={viewName} title={header.title} actions={addButton}>
          {header.blurb}
        </PageHeader>
        <Loading />
      </div>
    );
  }
  if (portfolio.isError) {
    return (
      <div>
        <PageHeader eyebrow={viewName} title={header.title} />
        <EmptyState title="This list couldn't be loaded" action={<Button onClick={() => void portfolio.refetch()}>Try again</Button>}>
          {failureText(portfolio.error)}
        </EmptyState>
      </div>
    );
  }

  const model = portfolio.data.p;
  const { active, closed } = built!;

  if (active.length === 0 && closed.length === 0) {
    return (
      <div>
        <PageHeader eyebrow={viewName} title={header.title} actions={addButton}>
          {header.blurb}
        </PageHeader>
        {memberId === null ? (
          <EmptyState title={`No ${header.title.toLowerCase()} yet`} action={addButton}>
            {header.blurb}
          </EmptyState>
        ) : (
          <EmptyState
            title={`Nothing here for ${viewName}`}
            action={
              <div className="flex gap-2">
                <Button variant="outline" onClick={() => setMemberId(null)}>
                  Show whole family
                </Button>
                {addButton}
              </div>
            }
          >
            You're viewing one member's ledger.
          </EmptyState>
        )}
        {dialogs}
      </div>
    );
  }

  const blockTypes = types
    .map((t) => t.type)
    .filter((t) => active.some((r) => r.type === t) || closed.some((r) => r.type === t));
  const valueOf = (t: string) => active.filter((r) => r.type === t).reduce((s, r) => s + r.value, 0);
  if (category !== "insurance") blockTypes.sort((a, b) => valueOf(b) - valueOf(a));
  const goldPrice = model.goldPerGram ? inr(model.goldPerGram) : null;

  const { kpis, alloc } = headline(category, active, model, today, goldPrice);
  const jump = (key: string) => document.getElementById(`block-${key}`)?.scrollIntoView({ behavior: "smooth" });

  return (
    <div className="flex flex-col gap-6">
      <PageHeader eyebrow={viewName} title={header.title} actions={addButton}>
        {header.blurb}
      </PageHeader>
      <SummaryBlock kpis={kpis} alloc={alloc} onJump={category === "property" ? jump : undefined} />
      {parts > 1 && blockTypes.map((type) => {
        const block = typeBlock(type, goldPrice);
        const rows = [...active, ...closed].filter((r) => r.type === type);
        const stats = blockStats(
          type,
          active.filter((r) => r.type === type),
        ).map((s) => ({ label: s.label, value: s.compact ? inrShort(s.value) : inr(s.value) }));
        const closeWord = type === "real_estate" ? "Sold" : (ASSET_TYPE_BY_KEY[type]?.close?.done ?? "Closed");
        return (
          <SectionCard
            key={type}
            id={`block-${type}`}
            title={block.title}
            sub={block.subtitle}
            stats={stats}
            action={
              <Button size="sm" variant="outline" onClick={() => addType(type)}>
                Add {block.noun}
              </Button>
            }
          >
            <HoldingsTable<CategoryRow>
              rows={rows}
              columns={categoryColumns(type)}
              members={members.data ?? []}
              wholeFamily={memberId === null}
              noun={[block.noun, block.nouns]}
              nameCell={(r) => <NameCell row={r} />}
              onOpen={(r) => navigate(assetPath(r.type, r.id))}
              defaultSort={category === "insurance" ? { key: "due", desc: false } : { key: "value", desc: true }}
              groupOptions={
                category === "loan"
                  ? [
                      { value: "kind", label: "Type" },
                      { value: "institution", label: "Lender" },
                    ]
                  : category === "insurance"
                    ? [{ value: "institution", label: "Insurer" }]
                    : []
              }
              hasDue={category === "insurance"}
              closedLabel={closeWord}
            />
          </SectionCard>
        );
      })}
      {parts > 1 && category !== "loan" && (
        <NotTrackingChips
          items={types
            .filter((t) => !t.closedToNew && !active.some((r) => r.type === t.type))
            .map((t) => ({ key: t.type, label: t.short, onAdd: () => addType(t.type) }))}
        />
      )}
      {dialogs}
    </div>
  );
}

interface CategoryRows {
  active: CategoryRow[];
  closed: CategoryRow[];
}

/**
 * The category's rows, active and closed, kept with the model they come from: a loan's row
 * works out its whole schedule, so a family's many loans are worked out a row at a time, and a
 * revisit or a redraw (a picker opened) takes them from memory.
 */
function* categoryRowSteps(model: PortfolioModel, category: Category, today: string): Steps<CategoryRows> {
  const names = new Map([...model.manual, ...model.closedManual].map((h) => [h.asset.id, h.asset.name]));
  const ofCategory = (rows: PortfolioModel["manual"]) => rows.filter((h) => ASSET_TYPE_BY_KEY[h.asset.type]?.category === category);
  const rowsOf = function* (holdings: PortfolioModel["manual"]) {
    const rows: CategoryRow[] = [];
    for (const h of ofCategory(holdings)) {
      rows.push(categoryRow(h, today, names));
      yield;
    }
    return rows;
  };
  const active = yield* rowsOf(model.manual);
  const closed = yield* rowsOf(model.closedManual);
  return { active, closed };
}

function NameCell({ row }: { row: CategoryRow }) {
  const t = ASSET_TYPE_BY_KEY[row.type];
  const d = row.data;
  const text = (v: unknown) => (typeof v === "string" ? v : "");
  const use = row.type === "real_estate" ? (USE_LABELS[text(d.use)] ?? "").split(" / ")[0] : "";
  const share = readNumber(d.ownership_pct, 100);
  const idValue = t?.idField ? text(d[t.idField]) : "";
  const second =
    row.type === "real_estate"
      ? text(d.address)
      : [row.groups.institution !== "—" ? row.groups.institution : row.type === "gold" ? "" : (t?.short ?? ""), idValue, row.linked ? `for ${row.linked}` : ""]
          .filter(Boolean)
          .join(" · ");
  return (
    <div className="min-w-0">
      <div className="flex flex-wrap items-center gap-1.5">
        <span className="max-w-[24rem] truncate font-medium text-ink" title={row.name}>
          {row.name}
        </span>
        {(text(d.kind) || text(d.form)) && <Badge tone="outline">{text(d.kind) || text(d.form)}</Badge>}
        {use && <Badge tone="outline">{use}</Badge>}
        {row.type === "real_estate" && d.ownership_pct !== undefined && d.ownership_pct !== "" && share !== 100 && <Badge>{share}% share</Badge>}
      </div>
      {second && <div className="truncate text-[13px] text-muted">{second}</div>}
    </div>
  );
}

const USE_LABELS: Readonly<Record<string, string>> = {
  let_out: "Let out",
  self_occupied: "Self-occupied",
  vacant: "Vacant / held for investment",
  under_construction: "Under construction",
};

function headline(
  category: Category,
  active: ReadonlyArray<CategoryRow>,
  model: PortfolioModel,
  today: string,
  goldPrice: string | null,
): { kpis: Kpi[]; alloc: AllocItem[] } {
  const sum = (pick: (r: CategoryRow) => number, rows = active) => rows.reduce((s, r) => s + pick(r), 0);
  if (category === "insurance") {
    const yearly = sum((r) => r.premium);
    const next = active.filter((r) => r.next).sort((a, b) => (a.next!.date < b.next!.date ? -1 : 1))[0];
    const lifePolicies = active.filter((r) => !!ASSET_TYPE_BY_KEY[r.type]?.lifeCover).length;
    return {
      kpis: [
        { label: "Life cover", value: inrShort(model.totals.lifeCover), sub: count(lifePolicies, "policy", "policies") },
        { label: "Health cover", value: inrShort(model.totals.healthCover), sub: "sum insured" },
        { label: "Yearly premiums", value: inr(yearly), sub: `≈ ${inr(yearly / 12)} a month` },
        next
          ? { label: "Next premium", value: dayMonth(next.next!.date), sub: `${next.name} · ${inr(next.next!.amount)}` }
          : { label: "Next premium", value: "—", sub: "Nothing due" },
      ],
      alloc: [],
    };
  }
  if (category === "loan") {
    const outstanding = sum((r) => r.value);
    const borrowed = sum((r) => r.invested);
    const emi = sum((r) => r.loanEmi);
    const open = active.filter((r) => !r.closed);
    const last = open.map((r) => r.due).filter((d): d is string => !!d).sort().at(-1) ?? null;
    const n = active.length;
    return {
      kpis: [
        {
          label: "Outstanding",
          value: inrShort(outstanding),
          sub: [count(n, "loan"), borrowed > 0 ? `${Math.round((1 - outstanding / borrowed) * 100)}% of ${inrShort(borrowed)} repaid` : null]
            .filter(Boolean)
            .join(" · "),
        },
        {
          label: "Interest paid",
          value: inrShort(sum((r) => r.loan?.interestPaid ?? 0)),
          sub: `${inrShort(sum((r) => r.loan?.interestToCome ?? 0))} still to come`,
        },
        { label: "Monthly EMIs", value: inr(emi), sub: `${inr(emi * 12)} a year` },
        last ? { label: "Debt-free", value: monthYear(last), sub: `in ${timeLeft(today, last)}` } : { label: "Debt-free", value: "—" },
      ],
      alloc: active.map((r) => ({ key: String(r.id), label: r.name, value: r.value })),
    };
  }
  const value = sum((r) => r.value);
  const cost = sum((r) => r.invested);
  const gain = value - cost;
  const grams =
    sum((r) => (readNumber(r.data.grams) * readNumber(r.data.karat, 22)) / 24, active.filter((r) => r.type === "gold")) +
    sum((r) => readNumber(r.data.units), active.filter((r) => r.type === "sgb"));
  const n = active.length;
  const byType = new Map<string, number>();
  for (const r of active) byType.set(r.type, (byType.get(r.type) ?? 0) + r.value);
  return {
    kpis: [
      { label: "Value today", value: inrShort(value), sub: `across ${count(n, "holding")}` },
      { label: "Cost", value: inrShort(cost), sub: "what you paid" },
      {
        label: "Gain",
        value: <SignedValue value={gain}>{inrShort(gain)}</SignedValue>,
        sub: cost > 0 ? `${((gain / cost) * 100).toFixed(1)}% on cost` : undefined,
      },
      { label: "Gold", value: `${grams.toFixed(1)} g`, sub: goldPrice ? `24K at ${goldPrice}/g` : "no gold price yet" },
    ],
    alloc: [...byType].map(([type, v]) => ({ key: type, label: typeBlock(type).title, value: v })),
  };
}

