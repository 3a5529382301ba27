/** "What would you like to add?": the fixed-income types, those closed to new holdings marked. */
import { ASSET_TYPE_BY_KEY } from "@/engines/catalog";
import { Modal, OptionPicker } from "@/ui";
import { FIXED_TYPES } from "./fixedModel";

export function AddHoldingPicker({ onPick, onClose }: { onPick: (type: string) => void; onClose: () => void }) {
  return (
    <Modal open onClose={onClose} title="What would you like to add?" width={640}>
      <OptionPicker
        options={FIXED_TYPES.map((key) => {
          const t = ASSET_TYPE_BY_KEY[key];
          return { key, label: t.label, short: t.short, note: t.closedToNew ? "existing holdings only" : undefined };
        })}
        onPick={onPick}
      />
    </Modal>
  );
}
