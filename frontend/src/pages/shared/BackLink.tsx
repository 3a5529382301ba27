/** The way back from a holding's page to the Investments list. */
import { ArrowLeft } from "lucide-react";
import { Link } from "react-router";

export function BackLink() {
  return (
    <Link to="/investments" className="inline-flex items-center gap-1 self-start text-[13px] text-primary hover:underline">
      <ArrowLeft aria-hidden className="size-3.5" />
      Investments
    </Link>
  );
}
