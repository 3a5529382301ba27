/** The four parts of the emergency letter and when a part's text is worth writing. */

export const EMERGENCY_SECTIONS = [
  {
    title: "If you're reading this",
    hint: "A short letter to your family: what to do first, who to call, and where the original papers are kept.",
  },
  {
    title: "People to call",
    hint: "CA / tax advisor, insurance agent, bank relationship manager, lawyer, employer HR — with phone numbers.",
  },
  {
    title: "Where things are",
    hint: "Physical locations: locker number and branch, the file cabinet, where the will is kept, who has spare keys.",
  },
  {
    title: "Access",
    hint: "How to get into important accounts. Don't write passwords here; say where they are kept (e.g. the password manager emergency kit).",
  },
] as const;

export interface NoteLike {
  id: number;
  title: string;
  body: string;
}

export const noteFor = <N extends NoteLike>(notes: ReadonlyArray<N>, title: string) => notes.find((n) => n.title === title);

/** Each section's text: the body of the first note with its title, else empty. */
export function sectionTexts(notes: ReadonlyArray<NoteLike>): Record<string, string> {
  return Object.fromEntries(EMERGENCY_SECTIONS.map((s) => [s.title, noteFor(notes, s.title)?.body ?? ""]));
}

/** An existing note is written when its text changed; a new one only when there is something in it. */
export function needsWrite(note: NoteLike | undefined, text: string): boolean {
  return note ? note.body !== text : text.trim() !== "";
}

/** "9:05 am" style local time for "Saved …". */
export const savedAt = (d: Date = new Date()) => d.toLocaleTimeString("en-IN", { hour: "numeric", minute: "2-digit" });
