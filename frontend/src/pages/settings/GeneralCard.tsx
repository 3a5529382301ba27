/** Family name, theme, idle lock and the date format. */
import { useApp } from "@/state/AppContext";
import type { Theme } from "@/state/theme";
import { DATE_FORMATS, formatDateInput, setDateFormat, todayIso, type DateFormat } from "@/engines/dates";
import { Card, Field, Select, TextInput, useDateFormat, useToast } from "@/ui";
import type { SettingsCopy } from "./useSettings";

const AUTOLOCK = [
  { value: "5", label: "5 minutes" },
  { value: "10", label: "10 minutes" },
  { value: "30", label: "30 minutes" },
  { value: "60", label: "1 hour" },
  { value: "0", label: "Never" },
];

export function GeneralCard({ s }: { s: SettingsCopy }) {
  const { theme, setTheme } = useApp();
  const toast = useToast();
  const format = useDateFormat();
  return (
    <Card title="General" pad>
      <div className="grid gap-4 md:grid-cols-2">
        <Field label="Family name">
          <TextInput {...s.bind("family_name")} />
        </Field>
        <Field label="Appearance">
          <Select value={theme} onChange={(e) => setTheme(e.target.value as Theme)}>
            <option value="system">System</option>
            <option value="light">Light</option>
            <option value="dark">Dark</option>
          </Select>
        </Field>
        <Field label="Auto-lock when idle">
          <Select
            value={s.value("autolock_minutes") ?? "10"}
            onChange={(e) => {
              const v = e.target.value;
              s.setCopy((c) => ({ ...c, autolock_minutes: v }));
              void s.write("autolock_minutes", v).then(() => toast("Takes effect after the next unlock"), () => undefined);
            }}
          >
            {AUTOLOCK.map((o) => (
              <option key={o.value} value={o.value}>
                {o.label}
              </option>
            ))}
          </Select>
        </Field>
        <Field label="Date format" hint={`For typing dates, e.g. ${formatDateInput(todayIso(), format)}`}>
          <Select
            value={format}
            onChange={(e) => {
              const v = e.target.value as DateFormat;
              setDateFormat(v);
              void s.write("date_format", v).then(() => toast("Date format saved"), () => undefined);
            }}
          >
            {DATE_FORMATS.map((f) => (
              <option key={f.value} value={f.value}>
                {f.label}
              </option>
            ))}
          </Select>
        </Field>
      </div>
    </Card>
  );
}
