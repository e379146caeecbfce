// The library's sheet and confirmation dialogs, drawn over the whole page.
import { DeleteFolderDialog } from "../library/DeleteFolderDialog";
import { DeleteNoteDialog } from "../library/DeleteNoteDialog";
import { LibraryComposer } from "../library/LibraryComposer";
import type { FolderSummary, NoteSummary } from "../bridge/types";
import type { LibraryDeletes } from "./libraryFlows/useLibraryDeletes";
import type { NoteCreation } from "./libraryFlows/useNoteCreation";

export interface LibraryDialogsProps {
  creation: NoteCreation;
  deletes: LibraryDeletes;
  libraryNotes: readonly NoteSummary[];
  libraryFolders: readonly FolderSummary[];
}

export function LibraryDialogs({ creation, deletes, libraryNotes, libraryFolders }: LibraryDialogsProps) {
  if (creation.isComposerOpen) {
    return (
      <LibraryComposer
        kind={creation.composerKind}
        value={creation.composerValue}
        errorMessage={creation.error}
        onChange={creation.setComposerValue}
        onSubmit={() => void creation.submitComposer()}
        onClose={creation.closeComposer}
      />
    );
  }
  if (deletes.pendingNoteDelete) {
    return (
      <DeleteNoteDialog
        note={deletes.pendingNoteDelete}
        isDeleting={deletes.isDeleting}
        errorMessage={deletes.error}
        onCancel={deletes.cancelNoteDelete}
        onConfirm={() => void deletes.confirmNoteDelete()}
      />
    );
  }
  if (deletes.pendingFolderDelete) {
    return (
      <DeleteFolderDialog
        folder={deletes.pendingFolderDelete}
        libraryNotes={libraryNotes}
        libraryFolders={libraryFolders}
        isDeleting={deletes.isDeleting}
        errorMessage={deletes.error}
        onCancel={deletes.cancelFolderDelete}
        onConfirm={() => void deletes.confirmFolderDelete()}
      />
    );
  }
  return null;
}
