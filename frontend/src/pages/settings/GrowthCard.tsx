/** Which asset classes the yearly growth and return count. */
import { ASSET_CLASSES } from "@/engines/catalog";
import { Card, Switch } from "@/ui";
import type { SettingsCopy } from "./useSettings";

export const excludedClasses = (text: string | undefined) =>
  (text ?? "")
    .split(",")
    .map((k) => k.trim())
    .filter(Boolean);

export function GrowthCard({ s }: { s: SettingsCopy }) {
  const excluded = excludedClasses(s.value("growth_exclude"));
  const toggle = (key: string, on: boolean) => {
    const next = on ? excluded.filter((k) => k !== key) : [...excluded.filter((k) => k !== key), key];
    const text = next.join(",");
    // The copy changes at once, so a second switch right after builds on this one.
    s.setCopy((c) => ({ ...c, growth_exclude: text }));
    void s.write("growth_exclude", text === "" ? null : text).catch(() => undefined);
  };
  return (
    <Card title="Wealth growth report" pad>
      <p className="mb-4 max-w-3xl text-[13px] text-muted">
        Choose the asset classes the yearly growth and return count. Leave out ones whose value you only update now and then, like
        property or a savings balance, so they don't flatten the return. Net worth elsewhere still counts everything.
      </p>
      <ul className="grid gap-x-8 gap-y-2.5 md:grid-cols-2">
        {ASSET_CLASSES.map((c) => {
          const label = `Count ${c.label} in wealth growth`;
          return (
            <li key={c.key} className="flex items-center justify-between gap-3 text-[13px] text-ink-2">
              <span>{label}</span>
              <Switch label={label} checked={!excluded.includes(c.key)} onChange={(on) => toggle(c.key, on)} />
            </li>
          );
        })}
      </ul>
    </Card>
  );
}
