/** The documents vault and the emergency sheet, one tab each. */
import { useSearchParams } from "react-router";
import { PageHeader, Segmented } from "@/ui";
import { DocumentsTab } from "./DocumentsTab";
import { EmergencyTab } from "./EmergencyTab";

type Tab = "documents" | "emergency";

export function VaultPage() {
  const [params, setParams] = useSearchParams();
  const tab: Tab = params.get("tab") === "emergency" ? "emergency" : "documents";
  return (
    <div className="flex flex-col gap-6">
      <div>
        <PageHeader eyebrow="Whole family" title="Documents vault">
          {tab === "documents"
            ? "Files are encrypted on this device with your master password and decrypted only while open."
            : "What your family needs to know if something happens to you, ready to print."}
        </PageHeader>
        <div className="no-print -mt-2">
          <Segmented<Tab>
            value={tab}
            onChange={(t) => setParams(t === "emergency" ? { tab: "emergency" } : {})}
            options={[
              { value: "documents", label: "Documents" },
              { value: "emergency", label: "Emergency sheet" },
            ]}
          />
        </div>
      </div>
      {tab === "documents" ? <DocumentsTab /> : <EmergencyTab />}
    </div>
  );
}
