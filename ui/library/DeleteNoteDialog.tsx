import type { NoteSummary } from "../bridge/types";
import { DeleteDialog } from "./DeleteDialog";
import { TrashIcon } from "../shared/icons";

export interface DeleteNoteDialogProps {
  note: NoteSummary;
  isDeleting: boolean;
  errorMessage: string | null;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteNoteDialog({ note, ...rest }: DeleteNoteDialogProps) {
  return (
    <DeleteDialog
      icon={<TrashIcon />}
      kicker="Delete note"
      name={note.title}
      relativePath={note.relativePath}
      explanation="This removes the markdown file and any pasted images stored next to it. You can't undo this."
      confirmLabel="Delete note"
      {...rest}
    />
  );
}
