/** The FD's day-count choice, with what its bank publishes beside it. */
import { useState } from "react";
import { DAY_COUNT_OPTIONS } from "@/engines/catalog";
import { BUILTIN_BANKS, publishedMethod } from "@/engines/rateCards";
import { Button, Field, Select, useToast } from "@/ui";
import { copyText } from "./copyText";

type Data = Record<string, unknown>;

const label = (v: string) => DAY_COUNT_OPTIONS.find((o) => o.value === v)?.label ?? v;

export function DayCountField({ data, institution, onChange }: { data: Data; institution: string; onChange: (v: string) => void }) {
  const toast = useToast();
  const [copied, setCopied] = useState(false);
  const method = publishedMethod(institution, BUILTIN_BANKS);
  const own = typeof data.day_count === "string" && data.day_count ? data.day_count : "";
  const value = own || method?.day_count || "periodic";
  let hint;
  if (!method) {
    hint = <span className="text-warning">Not published for this bank. Check your FD advice; banks differ.</span>;
  } else if (own && own !== method.day_count) {
    hint = (
      <>
        {method.bank} publishes “{label(method.day_count)}” ·{" "}
        <Button variant="link" onClick={() => onChange("")}>
          Use it
        </Button>
      </>
    );
  } else {
    hint = (
      <>
        {method.bank}'s published method ·{" "}
        <Button
          variant="link"
          onClick={async () => {
            if (await copyText(method.source)) {
              setCopied(true);
              toast("Source link copied");
            }
          }}
        >
          {copied ? "Copied" : "Copy source"}
        </Button>
      </>
    );
  }
  return (
    <Field label="Interest counted" hint={hint} className="sm:col-span-2">
      <Select value={value} onChange={(e) => onChange(e.target.value)}>
        {DAY_COUNT_OPTIONS.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </Select>
    </Field>
  );
}
