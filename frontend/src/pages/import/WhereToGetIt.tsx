/** Where each kind of statement comes from, the one the user came for first. */
import { Card } from "@/ui";
import type { ImportFor } from "./StatementPicker";

const TIPS = {
  cas: {
    title: "CAMS / KFintech (recommended)",
    text: "On the registrar's website, request the detailed statement for a specific period, starting from your first investment, with a password of your choice.",
  },
  nsdl: {
    title: "NSDL / CDSL",
    text: "Arrives monthly by email. Password is your PAN in capitals. Includes demat shares and ETFs; holdings come in as of the statement date.",
  },
  nps: {
    title: "NPS (Protean CRA)",
    text: "Log in with your PRAN on the record-keeping agency's website, open the Transaction Statement, pick a financial year and download the PDF or CSV. Import one per year to build up the history.",
  },
  fd: {
    title: "Fixed deposits (any bank)",
    text: "Net banking → Deposits → your fixed deposit summary → download as Excel or CSV (HDFC's PDF works too). It needs one row per FD with the amount, rate, opening date and maturity date; you can pick the columns if they aren't recognised.",
  },
} as const;

export function WhereToGetIt({ forWhat }: { forWhat: ImportFor }) {
  const order: Array<keyof typeof TIPS> =
    forWhat === "nps" ? ["nps", "cas", "nsdl", "fd"] : forWhat === "fd" ? ["fd", "cas", "nsdl", "nps"] : ["cas", "nsdl", "nps", "fd"];
  return (
    <Card title="Where to get it" pad>
      <dl className="space-y-4 text-[13px]">
        {order.map((k) => (
          <div key={k}>
            <dt className="font-semibold text-ink">{TIPS[k].title}</dt>
            <dd className="mt-0.5 text-muted">{TIPS[k].text}</dd>
          </div>
        ))}
      </dl>
    </Card>
  );
}
