/**
 * The emergency sheet: the four-part letter, saved part by part as the user
 * leaves each one, beside the automatic map of every account; both print as
 * the family report.
 */
import { useQuery } from "@tanstack/react-query";
import { Printer } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { getAllSettings } from "@/bridge";
import { useInvalidateAll, useMembers } from "@/state/AppContext";
import { usePortfolio } from "@/state/portfolioQueries";
import { listNotes, saveNote } from "@/data/records";
import { EMERGENCY_SECTIONS, needsWrite, noteFor, savedAt, sectionTexts } from "@/engines/emergency";
import { useDocuments } from "@/pages/documents";
import { FamilyReport } from "@/pages/report/FamilyReport";
import { Button, Card, Field, TextArea, useToast, failureToast } from "@/ui";
import { AccountsMapCard } from "./AccountsMapCard";

export const useEmergencyNotes = () => useQuery({ queryKey: ["notes", "emergency"], queryFn: () => listNotes("emergency") });

export function EmergencyTab() {
  const notes = useEmergencyNotes();
  const portfolio = usePortfolio(null);
  const members = useMembers();
  const docs = useDocuments();
  const settings = useQuery({ queryKey: ["settings"], queryFn: getAllSettings });
  const invalidateAll = useInvalidateAll();
  const toast = useToast();
  const [texts, setTexts] = useState<Record<string, string>>(() => sectionTexts([]));
  const [saved, setSaved] = useState("");
  const [printing, setPrinting] = useState(false);
  // The notes as last loaded, so a save compares with what is stored, not with a stale render.
  const loaded = useRef(notes.data ?? []);

  const loadedTexts = useRef<Record<string, string>>(sectionTexts([]));

  // A reload brings in what is stored, but keeps a section being typed in and not yet left.
  useEffect(() => {
    loaded.current = notes.data ?? [];
    const fresh = sectionTexts(notes.data ?? []);
    const before = loadedTexts.current;
    loadedTexts.current = fresh;
    setTexts((current) =>
      Object.fromEntries(
        Object.entries(fresh).map(([title, text]) => [title, current[title] !== before[title] ? current[title] : text]),
      ),
    );
  }, [notes.data]);

  const saveSection = async (title: string, text: string) => {
    const note = noteFor(loaded.current, title);
    if (!needsWrite(note, text)) return;
    try {
      await saveNote({ id: note?.id, kind: "emergency", title, body: text });
      setSaved(`Saved ${savedAt()}`);
      const fresh = await notes.refetch();
      loaded.current = fresh.data ?? loaded.current;
      void invalidateAll();
    } catch (e) {
      toast(...failureToast(e));
    }
  };

  const openReport = async () => {
    for (const s of EMERGENCY_SECTIONS) await saveSection(s.title, texts[s.title] ?? "");
    setPrinting(true);
  };

  const family = settings.data && "family_name" in settings.data ? settings.data.family_name : "Our family";

  return (
    <div className="grid gap-6 min-[1180px]:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
      <Card
        title="The letter"
        right={
          <div className="flex items-center gap-3">
            {saved && <span className="text-[13px] text-muted">{saved}</span>}
            <Button size="sm" disabled={!portfolio.data} onClick={() => void openReport()}>
              <Printer className="size-3.5" aria-hidden /> Print or save as PDF
            </Button>
          </div>
        }
        pad
      >
        <div className="flex flex-col gap-5">
          {EMERGENCY_SECTIONS.map((s) => (
            <Field key={s.title} label={s.title} hint={s.hint}>
              <TextArea
                className="min-h-[110px]"
                value={texts[s.title] ?? ""}
                onChange={(e) => setTexts((t) => ({ ...t, [s.title]: e.target.value }))}
                onBlur={(e) => void saveSection(s.title, e.target.value)}
              />
            </Field>
          ))}
        </div>
      </Card>
      <AccountsMapCard model={portfolio.data?.p} members={members.data ?? []} family={family} />
      {printing && portfolio.data && (
        <FamilyReport
          family={family}
          letter={EMERGENCY_SECTIONS.map((s) => ({ title: s.title, body: texts[s.title] ?? "" }))}
          p={portfolio.data.p}
          members={members.data ?? []}
          docs={docs.data ?? []}
          onClose={() => setPrinting(false)}
        />
      )}
    </div>
  );
}
