import { useId, type ReactNode } from "react";
import { useBackdropClose } from "./useBackdropClose";

export interface DeleteDialogProps {
  icon: ReactNode;
  kicker: string;
  // The note's title or the folder's name, quoted in the heading.
  name: string;
  relativePath: string;
  footprint?: string;
  explanation: string;
  confirmLabel: string;
  isDeleting: boolean;
  errorMessage: string | null;
  onCancel: () => void;
  onConfirm: () => void;
}

// The confirmation shared by notes and folders. While the delete runs both
// buttons and the backdrop are inert, so it can be neither doubled nor
// abandoned half way.
export function DeleteDialog(props: DeleteDialogProps) {
  const headingId = useId();
  const cancel = () => {
    if (!props.isDeleting) props.onCancel();
  };
  const backdrop = useBackdropClose(cancel);
  return (
    <div className="sheet-backdrop" {...backdrop}>
      <div
        className="composer-modal composer-modal-delete"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby={headingId}
        aria-busy={props.isDeleting}
      >
        <div className="delete-modal-heading">
          <span className="delete-modal-icon">{props.icon}</span>
          <div>
            <p className="empty-kicker">{props.kicker}</p>
            <h2 id={headingId}>
              Delete "{props.name}"?
            </h2>
          </div>
        </div>
        <p className="delete-target-path">{props.relativePath}</p>
        {props.footprint && <p className="delete-footprint">{props.footprint}</p>}
        <p className="composer-helper">{props.explanation}</p>
        {props.errorMessage && (
          <p className="inline-message error" role="alert">
            {props.errorMessage}
          </p>
        )}
        <div className="composer-actions">
          <button type="button" className="secondary-button" autoFocus disabled={props.isDeleting} onClick={cancel}>
            Cancel
          </button>
          <button
            type="button"
            className="primary-button danger-button"
            disabled={props.isDeleting}
            onClick={props.onConfirm}
          >
            {props.isDeleting ? "Deleting..." : props.confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
