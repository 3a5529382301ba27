import type { ReactNode } from "react";
import { Button } from "./controls";
import { FormCheckScope, useCheckedSave } from "./formCheck";
import { Modal } from "./Modal";

/**
 * The dialog most forms open in: the fields, the last error under them, and a footer with
 * an optional Delete on the left, Cancel, and the save button that spins while busy.
 * `actions` go between Delete and Cancel for the few forms that offer another way out.
 * Save runs only while no field shows an error (see `useCheckedSave`); the dialog stays open.
 */
export function FormDialog({
  title,
  busy,
  error,
  saveLabel,
  saveDisabled = false,
  onSave,
  onDelete,
  onClose,
  actions,
  cancel = true,
  width,
  children,
}: {
  title: ReactNode;
  busy: boolean;
  error: string | null | undefined;
  saveLabel: ReactNode;
  saveDisabled?: boolean;
  onSave: () => void;
  onDelete?: () => void;
  onClose: () => void;
  actions?: ReactNode;
  cancel?: boolean;
  width?: number;
  children: ReactNode;
}) {
  const checked = useCheckedSave(onSave);
  return (
    <Modal
      open
      onClose={onClose}
      title={title}
      width={width}
      footer={
        <>
          {onDelete && (
            <Button variant="danger" className="mr-auto" disabled={busy} onClick={onDelete}>
              Delete
            </Button>
          )}
          {actions}
          {cancel && (
            <Button variant="ghost" onClick={onClose}>
              Cancel
            </Button>
          )}
          <Button variant="primary" loading={busy} disabled={saveDisabled} onClick={checked.save}>
            {saveLabel}
          </Button>
        </>
      }
    >
      <div
        ref={checked.root}
        className="flex flex-col gap-4"
        // Enter in a form inside saves through the same checks as the button.
        onSubmitCapture={(e) => {
          e.preventDefault();
          e.stopPropagation();
          checked.save();
        }}
      >
        <FormCheckScope scope={checked.scope}>{children}</FormCheckScope>
        {error && (
          <p role="alert" className="text-[13px] text-loss">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}
