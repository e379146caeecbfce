import type { FolderSummary, NoteSummary } from "../bridge/types";
import { DeleteDialog } from "./DeleteDialog";
import { folderFootprint } from "./deleteFootprint";
import { FolderIcon } from "../shared/icons";

export interface DeleteFolderDialogProps {
  folder: FolderSummary;
  libraryNotes: readonly NoteSummary[];
  libraryFolders: readonly FolderSummary[];
  isDeleting: boolean;
  errorMessage: string | null;
  onCancel: () => void;
  onConfirm: () => void;
}

export function DeleteFolderDialog({ folder, libraryNotes, libraryFolders, ...rest }: DeleteFolderDialogProps) {
  return (
    <DeleteDialog
      icon={<FolderIcon isOpen={false} />}
      kicker="Delete folder"
      name={folder.name}
      relativePath={folder.relativePath}
      footprint={folderFootprint(folder, libraryNotes, libraryFolders)}
      explanation="This removes the folder and everything nested inside it, including notes, subfolders, and pasted images."
      confirmLabel="Delete folder"
      {...rest}
    />
  );
}
