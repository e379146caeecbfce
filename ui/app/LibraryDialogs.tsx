// The library's sheet and confirmation dialogs, drawn over the whole page.
import { DeleteFolderDialog } from "../library/DeleteFolderDialog";
import { DeleteNoteDialog } from "../library/DeleteNoteDialog";
import { LibraryComposer } from "../library/LibraryComposer";
import type { FolderSummary, NoteSummary } from "../bridge/types";
import type { LibraryFlows } from "./useLibraryFlows";

export interface LibraryDialogsProps {
  flows: LibraryFlows;
  libraryNotes: readonly NoteSummary[];
  libraryFolders: readonly FolderSummary[];
}

export function LibraryDialogs({ flows, libraryNotes, libraryFolders }: LibraryDialogsProps) {
  if (flows.isComposerOpen) {
    return (
      <LibraryComposer
        kind={flows.composerKind}
        value={flows.composerValue}
        errorMessage={flows.flowError}
        onChange={flows.setComposerValue}
        onSubmit={() => void flows.submitComposer()}
        onClose={flows.closeComposer}
      />
    );
  }
  if (flows.pendingNoteDelete) {
    return (
      <DeleteNoteDialog
        note={flows.pendingNoteDelete}
        isDeleting={flows.isDeleting}
        errorMessage={flows.flowError}
        onCancel={flows.cancelNoteDelete}
        onConfirm={() => void flows.confirmNoteDelete()}
      />
    );
  }
  if (flows.pendingFolderDelete) {
    return (
      <DeleteFolderDialog
        folder={flows.pendingFolderDelete}
        libraryNotes={libraryNotes}
        libraryFolders={libraryFolders}
        isDeleting={flows.isDeleting}
        errorMessage={flows.flowError}
        onCancel={flows.cancelFolderDelete}
        onConfirm={() => void flows.confirmFolderDelete()}
      />
    );
  }
  return null;
}
