/** Chooses one of the family's properties, or none. */
import { useProperties } from "@/data/propertyQueries";
import { Select } from "@/ui";

export function PropertyPicker({ value, onChange }: { value: string | number | null | undefined; onChange: (id: string) => void }) {
  const { data = [] } = useProperties();
  return (
    <Select value={value === null || value === undefined ? "" : String(value)} onChange={(e) => onChange(e.target.value)}>
      <option value="">Not linked</option>
      {data.map((p) => (
        <option key={p.id} value={String(p.id)}>
          {p.name}
        </option>
      ))}
    </Select>
  );
}
