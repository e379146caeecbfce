import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { FolderSummary, LibrarySearchHit, NoteSummary } from "../bridge/types";
import { ClearIcon, NewFolderIcon, NewNoteIcon, SearchIcon } from "../shared/icons";
import { libraryHeaderCount } from "./libraryCounts";
import { buildLibraryIndex, drawnFolderIds, selectLibrary } from "./libraryIndex";
import { LibrarySearchCache } from "./librarySearchCache";
import { libraryQuery } from "./libraryQuery";
import { LibraryFolderNode } from "./LibraryFolderNode";
import { LibraryNoteRow } from "./LibraryNoteRow";
import { TextSearchResults } from "./TextSearchResults";
import { NO_SLOTS, assignRowSlots, slotOf } from "./rowSlots";
import { buildTreeLayout, layoutRowsInView, planLayoutWindow } from "./treeLayout";
import { WINDOWING_THRESHOLD, type TreeItem } from "./treeWindow";
import { useTreeMeasuring, useTreeViewport } from "./useTreeViewport";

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
  // The full-text part of the search, run by the App: told each new search
  // text, it answers with the notes whose text holds it (null until then).
  onSearchTextChange?: (text: string) => void;
  textHits?: LibrarySearchHit[] | null;
  onSelectTextHit?: (hit: LibrarySearchHit) => void;
  // Grows each time the search key asks for the search field.
  searchFocusToken?: number;
}

// Rows drawn beyond each edge of the visible part, so a short scroll (a
// wheel step) shows rows that are already there. Every row drawn costs on
// each keystroke and each frame of a fast scroll, so no more than that.
const OVERSCAN_PX = 160;

export function LibraryView(props: LibraryViewProps) {
  const { libraryNotes, libraryFolders } = props;
  const [searchText, setSearchText] = useState("");
  const [collapsedFolderIds, setCollapsedFolderIds] = useState<ReadonlySet<string>>(() => new Set());
  const searchInputRef = useRef<HTMLInputElement>(null);

  const { onSearchTextChange, searchFocusToken = 0 } = props;
  useEffect(() => {
    onSearchTextChange?.(searchText);
  }, [searchText, onSearchTextChange]);
  useEffect(() => {
    if (searchFocusToken === 0) return;
    searchInputRef.current?.focus();
    searchInputRef.current?.select();
  }, [searchFocusToken]);

  const index = useMemo(() => buildLibraryIndex(libraryNotes, libraryFolders), [libraryNotes, libraryFolders]);
  const query = libraryQuery(searchText);
  const isFiltering = query !== "";
  // The unfiltered tree is kept ready, so clearing a search costs no more
  // than typing one.
  const fullSelection = useMemo(() => selectLibrary(index, ""), [index]);
  const searches = useRef<LibrarySearchCache | null>(null);
  searches.current ??= new LibrarySearchCache();
  const searchSelection = useMemo(
    () => (isFiltering ? searches.current!.select(index, query) : null),
    [index, query, isFiltering],
  );
  const selection = searchSelection ?? fullSelection;

  // A folder that leaves the tree (filtered out, deleted) forgets that it was
  // closed: when it is drawn again it starts open.
  const liveCollapsed = useMemo(() => {
    if (collapsedFolderIds.size === 0) return collapsedFolderIds;
    const drawn = drawnFolderIds(index, selection);
    const live = [...collapsedFolderIds].filter((id) => drawn.has(id));
    return live.length === collapsedFolderIds.size ? collapsedFolderIds : new Set(live);
  }, [collapsedFolderIds, index, selection]);
  if (liveCollapsed !== collapsedFolderIds) setCollapsedFolderIds(liveCollapsed);

  const keptCount = selection.keptNoteCount + selection.keptFolderCount;
  const isEmptyLibrary = libraryNotes.length === 0 && libraryFolders.length === 0;
  // An empty library has no titles to filter, but the search key still
  // searches the days.
  const showsSearch = !isEmptyLibrary || searchFocusToken > 0 || searchText !== "";
  const hasMatches = keptCount > 0;
  const textHits = isFiltering && props.textHits ? props.textHits : [];
  const textResults = props.onSelectTextHit && textHits.length > 0 && (
    <TextSearchResults hits={textHits} onSelectHit={props.onSelectTextHit} />
  );

  // The tree is placed from per-folder totals (treeLayout.ts) rather than a
  // list of every row: a keystroke over 100,000 notes then makes only the
  // rows in view.
  const tracking = useTreeViewport();
  const { sectionRef, treeRef, viewport, metrics } = tracking;
  const fullLayout = useMemo(
    () => buildTreeLayout(index, fullSelection, liveCollapsed, metrics),
    [index, fullSelection, liveCollapsed, metrics],
  );
  const layout = searchSelection ? searches.current!.layoutOf(index, searchSelection, liveCollapsed, metrics) : fullLayout;
  const mayWindow = layout.rowCount > WINDOWING_THRESHOLD;
  useTreeMeasuring(tracking, mayWindow, layout);
  const items = useMemo(() => {
    const everything = { first: 0, last: layout.rowCount - 1 };
    // Without a layout (no engine sizes, as in a DOM emulation) draw it all.
    const range =
      mayWindow && viewport.height > 0
        ? layoutRowsInView(layout, viewport.top - OVERSCAN_PX, viewport.top + viewport.height + OVERSCAN_PX)
        : everything;
    return planLayoutWindow(layout, range);
  }, [layout, mayWindow, viewport]);

  // Rows coming into view reuse the elements of rows that left it; the row
  // holding the keyboard focus and the open note's keep their own.
  const slotsRef = useRef(NO_SLOTS);
  const activeRowKey = props.selectedNoteId === null ? null : `note:${props.selectedNoteId}`;
  const slots = useMemo(() => {
    const focused = typeof document === "undefined" ? null : focusedRowKey(document.activeElement);
    return assignRowSlots(items, slotsRef.current, (rowKey) => rowKey === focused || rowKey === activeRowKey);
  }, [items, activeRowKey]);
  slotsRef.current = slots;

  const toggleFolder = useCallback((folderId: string) => {
    setCollapsedFolderIds((previous) => {
      const next = new Set(previous);
      if (!next.delete(folderId)) next.add(folderId);
      return next;
    });
  }, []);

  const nowMs = Date.now();
  const renderItems = (list: TreeItem[]): ReactNode[] =>
    list.map((item, position) => {
      if (item.kind === "spacer") {
        // A list holds at most a spacer before its drawn rows and one after.
        const key = position === 0 ? "spacer:before" : "spacer:after";
        return <div key={key} className="lib-tree-spacer" style={{ height: item.height }} aria-hidden="true" />;
      }
      if (item.kind === "note") {
        const { note, depth } = item.row;
        return (
          <LibraryNoteRow
            key={slotOf(slots, item.row.key)}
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
          key={slotOf(slots, item.row.key)}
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
              keptCount,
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
      {showsSearch && (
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
      {isEmptyLibrary && !isFiltering ? (
        <EmptyBody title="No notes yet" copy="Create a note or folder to get started." />
      ) : !hasMatches ? (
        (textResults || <EmptyBody title="No matches" copy="Try another title or folder." />)
      ) : (
        <div className="lib-tree" ref={treeRef}>
          {renderItems(items)}
          {textResults}
        </div>
      )}
    </section>
  );
}

// The row the focused element belongs to, by its row key.
function focusedRowKey(active: Element | null): string | null {
  const row = active?.closest<HTMLElement>("[data-note-id], [data-folder-id]");
  if (!row) return null;
  return row.dataset.noteId !== undefined ? `note:${row.dataset.noteId}` : `folder:${row.dataset.folderId}`;
}

function EmptyBody({ title, copy }: { title: string; copy: string }) {
  return (
    <div className="lib-empty">
      <p className="lib-empty-title">{title}</p>
      <p className="lib-empty-copy">{copy}</p>
    </div>
  );
}
