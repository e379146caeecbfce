import type { CSSProperties, ReactNode } from "react";
import type { FolderSummary } from "../bridge/types";
import { ChevronIcon, FolderIcon, PlusIcon, TrashIcon } from "../shared/icons";

interface LibraryFolderNodeProps {
  folder: FolderSummary;
  depth: number;
  isOpen: boolean;
  // Direct subfolders plus direct notes as the tree shows them.
  childCount: number;
  onToggle: (folderId: string) => void;
  onCreateNoteInFolder: (relativePath: string) => void;
  onDeleteFolder: (folder: FolderSummary) => void;
  // The drawn subfolders, then notes; only used while open.
  children?: ReactNode;
}

export function LibraryFolderNode({
  folder,
  depth,
  isOpen,
  childCount,
  onToggle,
  onCreateNoteInFolder,
  onDeleteFolder,
  children,
}: LibraryFolderNodeProps) {
  const openClass = isOpen ? " is-open" : "";
  const addLabel = `Add note in ${folder.name}`;
  const deleteLabel = `Delete folder ${folder.name}`;
  return (
    <div className="lib-folder" style={{ "--depth": depth } as CSSProperties} data-folder-id={folder.id}>
      <div className={`lib-folder-row${openClass}`}>
        <button
          type="button"
          className={`lib-folder-toggle${openClass}`}
          aria-expanded={isOpen}
          onClick={() => onToggle(folder.id)}
        >
          <ChevronIcon className="lib-folder-chevron" />
          <FolderIcon className="lib-folder-icon" isOpen={isOpen} />
          <span className="lib-folder-name">{folder.name}</span>
          <span className="lib-folder-count">{childCount}</span>
        </button>
        <div className="lib-folder-actions">
          <button
            type="button"
            className="lib-folder-action"
            aria-label={addLabel}
            title={addLabel}
            onClick={() => onCreateNoteInFolder(folder.relativePath)}
          >
            <PlusIcon />
          </button>
          <button
            type="button"
            className="lib-folder-action lib-folder-action-delete"
            aria-label={deleteLabel}
            title={deleteLabel}
            onClick={() => onDeleteFolder(folder)}
          >
            <TrashIcon />
          </button>
        </div>
      </div>
      {isOpen && <div className="lib-folder-children">{children}</div>}
    </div>
  );
}
