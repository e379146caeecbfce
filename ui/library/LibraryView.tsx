import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import type { FolderSummary, NoteSummary } from "../app/types";
import { ClearIcon, NewFolderIcon, NewNoteIcon, SearchIcon } from "./icons";
import { libraryHeaderCount } from "./libraryCounts";
import { buildSearchIndex, filterLibrary, libraryQuery } from "./libraryQuery";
import { flattenLibraryTree, folderIdsOf } from "./libraryRows";
import { buildLibraryTree, compareNames } from "./libraryTree";
import { LibraryFolderNode } from "./LibraryFolderNode";
import { LibraryNoteRow } from "./LibraryNoteRow";
import { WINDOWING_THRESHOLD, planTree, rowOffsets, rowsInView, type TreeItem } from "./treeWindow";
import { useTreeViewport } from "./useTreeViewport";

export interface LibraryViewProps {
  libraryNotes: NoteSummary[];
  libraryFolders: FolderSummary[];
  selectedNoteId: string | null;
  onSelectNote: (noteId: string) => void;
  onCreateNote: () => void;
  onCreateFolder: () => void;
  onCreateNoteInFolder: (relativePath: string) => void;
  onDeleteNote: (note: NoteSummary) => void;
  onDeleteFolder: (folder: FolderSummary) => void;
}

// Rows drawn beyond each edge of the visible part, so a short scroll shows
// rows that are already there.
const OVERSCAN_PX = 480;

export function LibraryView(props: LibraryViewProps) {
  const { libraryNotes, libraryFolders } = props;
  const [searchText, setSearchText] = useState("");
  const [collapsedFolderIds, setCollapsedFolderIds] = useState<ReadonlySet<string>>(() => new Set());
  const searchInputRef = useRef<HTMLInputElement>(null);

  // Sorting by title once per list makes each level's sort below a pass over
  // rows that are already in order.
  const notesByTitle = useMemo(
    () => [...libraryNotes].sort((a, b) => compareNames(a.title, b.title)),
    [libraryNotes],
  );
  const searchIndex = useMemo(
    () => buildSearchIndex(notesByTitle, libraryFolders),
    [notesByTitle, libraryFolders],
  );
  const query = libraryQuery(searchText);
  const isFiltering = query !== "";
  const kept = useMemo(
    () => filterLibrary(notesByTitle, libraryFolders, query, searchIndex),
    [notesByTitle, libraryFolders, query, searchIndex],
  );
  const tree = useMemo(() => buildLibraryTree(kept.notes, kept.folders), [kept]);

  // A folder that leaves the tree (filtered out, deleted) forgets that it was
  // closed: when it is drawn again it starts open.
  const drawnFolderIds = useMemo(() => folderIdsOf(tree), [tree]);
  const liveCollapsed = useMemo(() => {
    const live = [...collapsedFolderIds].filter((id) => drawnFolderIds.has(id));
    return live.length === collapsedFolderIds.size ? collapsedFolderIds : new Set(live);
  }, [collapsedFolderIds, drawnFolderIds]);
  if (liveCollapsed !== collapsedFolderIds) setCollapsedFolderIds(liveCollapsed);

  const rows = useMemo(() => flattenLibraryTree(tree, liveCollapsed), [tree, liveCollapsed]);
  const isEmptyLibrary = libraryNotes.length === 0 && libraryFolders.length === 0;
  const hasMatches = kept.notes.length + kept.folders.length > 0;

  const mayWindow = rows.length > WINDOWING_THRESHOLD;
  const { sectionRef, treeRef, viewport, metrics } = useTreeViewport(mayWindow, rows);
  const offsets = useMemo(() => rowOffsets(rows, metrics), [rows, metrics]);
  const items = useMemo(() => {
    const everything = { first: 0, last: rows.length - 1 };
    // Without a layout (no engine sizes, as in a DOM emulation) draw it all.
    const range =
      mayWindow && viewport.height > 0
        ? rowsInView(offsets, viewport.top - OVERSCAN_PX, viewport.top + viewport.height + OVERSCAN_PX)
        : everything;
    return planTree(rows, offsets, range);
  }, [rows, offsets, mayWindow, viewport]);

  const toggleFolder = useCallback((folderId: string) => {
    setCollapsedFolderIds((previous) => {
      const next = new Set(previous);
      if (!next.delete(folderId)) next.add(folderId);
      return next;
    });
  }, []);

  const nowMs = Date.now();
  const renderItems = (list: TreeItem[]): ReactNode[] =>
    list.map((item) => {
      if (item.kind === "spacer") {
        return <div key={item.key} className="lib-tree-spacer" style={{ height: item.height }} aria-hidden="true" />;
      }
      if (item.kind === "note") {
        const { note, depth } = item.row;
        return (
          <LibraryNoteRow
            key={item.row.key}
            note={note}
            depth={depth}
            isActive={note.id === props.selectedNoteId}
            nowMs={nowMs}
            onSelectNote={props.onSelectNote}
            onDeleteNote={props.onDeleteNote}
          />
        );
      }
      const { folder, depth, isOpen, childCount } = item.row;
      return (
        <LibraryFolderNode
          key={item.row.key}
          folder={folder}
          depth={depth}
          isOpen={isOpen}
          childCount={childCount}
          onToggle={toggleFolder}
          onCreateNoteInFolder={props.onCreateNoteInFolder}
          onDeleteFolder={props.onDeleteFolder}
        >
          {renderItems(item.children)}
        </LibraryFolderNode>
      );
    });

  const clearSearch = () => {
    setSearchText("");
    searchInputRef.current?.focus();
  };

  return (
    <section className="library-view" ref={sectionRef} aria-label="Notes">
      <div className="lib-header">
        <div className="lib-header-row">
          <span className="lib-header-label">Notes</span>
          <span className="lib-header-count">
            {libraryHeaderCount({
              isFiltering,
              noteCount: libraryNotes.length,
              folderCount: libraryFolders.length,
              keptCount: kept.notes.length + kept.folders.length,
            })}
          </span>
        </div>
        <div className="lib-header-actions">
          <button type="button" className="lib-action-button" onClick={props.onCreateNote}>
            <NewNoteIcon />
            <span>Note</span>
          </button>
          <button type="button" className="lib-action-button" onClick={props.onCreateFolder}>
            <NewFolderIcon />
            <span>Folder</span>
          </button>
        </div>
      </div>
      {!isEmptyLibrary && (
        <div className="lib-search-row">
          <label className="lib-search">
            <SearchIcon className="lib-search-icon" />
            <input
              ref={searchInputRef}
              id="library-search"
              type="search"
              placeholder="Search notes"
              aria-label="Search notes"
              autoComplete="off"
              spellCheck={false}
              value={searchText}
              onChange={(event) => setSearchText(event.target.value)}
            />
            {isFiltering && (
              <button type="button" className="lib-search-clear" aria-label="Clear search" title="Clear search" onClick={clearSearch}>
                <ClearIcon />
              </button>
            )}
          </label>
        </div>
      )}
      {isEmptyLibrary ? (
        <EmptyBody title="No notes yet" copy="Create a note or folder to get started." />
      ) : !hasMatches ? (
        <EmptyBody title="No matches" copy="Try another title or folder." />
      ) : (
        <div className="lib-tree" ref={treeRef}>
          {renderItems(items)}
        </div>
      )}
    </section>
  );
}

function EmptyBody({ title, copy }: { title: string; copy: string }) {
  return (
    <div className="lib-empty">
      <p className="lib-empty-title">{title}</p>
      <p className="lib-empty-copy">{copy}</p>
    </div>
  );
}
