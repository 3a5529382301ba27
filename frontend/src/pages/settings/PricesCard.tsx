/** How prices refresh, how gold is valued, the market strip and the scheme rates. */
import { RefreshCw } from "lucide-react";
import { useState } from "react";
import { useInvalidateAll } from "@/state/AppContext";
import { refreshIndicators, refreshPrices } from "@/data/priceRefresh";
import { fmtDate, todayIso } from "@/engines/dates";
import { DEFAULT_RATES } from "@/engines/deposits";
import { Button, Card, Field, Segmented, TextInput, useToast, failureToast } from "@/ui";
import { refreshToast } from "@/pages/shared/priceStatus";
import type { SettingsCopy } from "./useSettings";

const RATES = [
  { key: "rate_ppf", label: "PPF rate % p.a.", name: "the PPF rate", rate: DEFAULT_RATES.ppf },
  { key: "rate_epf", label: "EPF rate % p.a.", name: "the EPF rate", rate: DEFAULT_RATES.epf },
  { key: "rate_nps", label: "NPS rate % p.a.", name: "the NPS rate", rate: DEFAULT_RATES.nps },
  { key: "rate_ssy", label: "SSY rate % p.a.", name: "the SSY rate", rate: DEFAULT_RATES.ssy },
];

export function PricesCard({ s }: { s: SettingsCopy }) {
  const toast = useToast();
  const invalidateAll = useInvalidateAll();
  const [refreshing, setRefreshing] = useState(false);
  const hidden = s.loaded.market_strip_hidden === "1";
  const goldOz = s.loaded.gold_usd_oz;

  const refresh = async () => {
    setRefreshing(true);
    try {
      const r = await refreshPrices({ forceAmfi: true });
      void invalidateAll();
      const t = refreshToast(r, new Date(), true);
      toast(t.text, t.tone, t.detail);
    } catch (e) {
      toast(...failureToast(e));
    } finally {
      setRefreshing(false);
    }
  };

  const setStrip = async (show: boolean) => {
    try {
      if (!show) await s.write("market_strip_hidden", "1");
      else {
        await s.write("market_strip_hidden", null);
        await refreshIndicators(todayIso()).catch(() => undefined);
        await s.settings.refetch();
        void invalidateAll();
      }
    } catch {
      // the write has toasted its own error
    }
  };

  const refreshEvery = s.bindNumber("refresh_minutes", "the refresh minutes");
  const premium = s.bindNumber("gold_premium_pct", "the gold premium");
  const override = s.bindNumber("gold_override_per_gram", "the gold price");
  const goldHint =
    goldOz !== undefined
      ? `Live: $${Math.round(Number(goldOz))}/oz${s.loaded.gold_date ? ` on ${fmtDate(s.loaded.gold_date)}` : ""}. Leave blank to use it.`
      : "Leave blank to use the live price";

  return (
    <Card
      title="Prices & rates"
      right={
        <Button size="sm" loading={refreshing} onClick={() => void refresh()}>
          {!refreshing && <RefreshCw className="size-3.5" aria-hidden />} Refresh prices
        </Button>
      }
      pad
    >
      <div className="grid gap-4 md:grid-cols-2">
        <Field label="Refresh every (minutes)" error={refreshEvery.error}>
          <TextInput inputMode="numeric" placeholder="15" {...refreshEvery.props} />
        </Field>
        <Field label="Gold premium over international %" hint="Import duty etc. Default 6%" error={premium.error}>
          <TextInput inputMode="decimal" placeholder="6" {...premium.props} />
        </Field>
        <Field label="Gold price override (₹/g, 24K)" hint={goldHint} error={override.error}>
          <TextInput inputMode="decimal" {...override.props} />
        </Field>
        <Field label="Market indicators on the dashboard" hint="Nifty 50, Sensex, S&P 500, Nasdaq and USD / INR">
          <div>
            <Segmented<"show" | "hide">
              value={hidden ? "hide" : "show"}
              onChange={(v) => void setStrip(v === "show")}
              options={[
                { value: "show", label: "Show" },
                { value: "hide", label: "Hide" },
              ]}
            />
          </div>
        </Field>
        {RATES.map((r) => {
          const rate = s.bindNumber(r.key, r.name);
          return (
            <Field key={r.key} label={r.label} error={rate.error}>
              <TextInput inputMode="decimal" placeholder={(r.rate * 100).toFixed(2)} {...rate.props} />
            </Field>
          );
        })}
      </div>
      <p className="mt-4 text-[13px] text-muted">
        Sources: AMFI (mutual fund NAVs), Yahoo Finance (stocks, ETFs, gold, market indices), ECB via Frankfurter (currency rates).
      </p>
    </Card>
  );
}
