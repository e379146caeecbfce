// The page's root: owns every piece of application state and every flow. The
// editor, the library and the settings receive values and callbacks.
import { type CSSProperties, useCallback, useEffect, useRef, useState } from "react";
import { type EditorText, MarkdownEditor } from "../editor/MarkdownEditor";
import type { SettingsChange } from "../settings/SettingsPanel";
import { AppHeader } from "./AppHeader";
import { EmptyState } from "./EmptyState";
import { LibraryDialogs } from "./LibraryDialogs";
import { lazyScreen, usePreloadWhenIdle } from "./lazyScreen";
import { Onboarding } from "./panel/Onboarding";
import { RenameTitleField } from "./RenameTitleField";
import { Autosave } from "./autosave";
import { editorFontStack, effectiveTheme } from "./appearance";
import { onBeforeQuit, openDailyNote, openLibraryNote } from "../bridge/commands";
import { formatDayHeading, shiftDateKey, todayKey } from "../shared/dates";
import { fetchLibraryLists, type LibraryLists } from "./libraryRefresh";
import { messageOf } from "../bridge/messages";
import { useEscapeKey } from "./panel/escapeKey";
import { useNoteKeys } from "./panel/noteKeys";
import { useNotebookFolderChoice } from "./panel/useNotebookFolderChoice";
import { usePanelOpened } from "./panel/usePanelOpened";
import { useShortcutRegistration } from "./panel/useShortcutRegistration";
import { useSystemTheme } from "./panel/useSystemTheme";
import { loadSettings, saveSettings } from "./settingsStorage";
import type { FolderSummary, NoteDocument, NoteSummary } from "../bridge/types";
import type { Settings } from "../shared/settings";
import { useLibraryFlows } from "./useLibraryFlows";
import { useNavigation } from "./useNavigation";
import { useNoteFileActions } from "./useNoteFileActions";
import { useNoteState } from "./useNoteState";
import { useTextSearch } from "./useTextSearch";
import { useDiskChanges } from "./useDiskChanges";
import type { SaveNoteResult } from "../bridge/types";

// How long the editor must stay quiet before quitting goes on, and how many
// times a quit writes at most.
const QUIT_QUIET_MS = 100;
const QUIT_ROUNDS = 10;

const LibraryScreen = lazyScreen(() => import("./LibraryScreen").then((module) => module.LibraryScreen));
const SettingsPanel = lazyScreen(() => import("../settings/SettingsPanel").then((module) => module.SettingsPanel));

export function App() {
  usePreloadWhenIdle([LibraryScreen, SettingsPanel]);
  const [settings, setSettings] = useState<Settings>(() => loadSettings());
  const notebookPath = settings.notebookPath;
  const nav = useNavigation({
    screen: "daily",
    dailyDateKey: todayKey(),
    selectedLibraryNoteId: settings.lastLibraryNoteId,
  });
  const { screen, dailyDateKey, selectedLibraryNoteId } = nav.location;
  const [libraryFolders, setLibraryFolders] = useState<FolderSummary[]>([]);
  const [libraryNotes, setLibraryNotes] = useState<NoteSummary[]>([]);
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  const note = useNoteState();
  const { live, activeNote, isLoading, setActiveNote, setIsLoading, replaceEditorContent } = note;
  const today = todayKey();
  // Grows each time the note on screen is read again because another program
  // changed it: the editor starts afresh, with an undo history of its own.
  const [diskRevision, setDiskRevision] = useState(0);
  const conflictRef = useRef<(filePath: string, text: string, result: SaveNoteResult) => void>(() => {});

  const updateSettings = useCallback((change: Partial<Settings>) => {
    setSettings((current) => ({ ...current, ...change }));
  }, []);

  const [autosave] = useState(
    () =>
      new Autosave(
        {
          activeNote: () => live.current.activeNote,
          editorContent: () => live.current.editorContent,
          isLoading: () => live.current.isLoading,
          editorSnapshot: () => live.current.editorSnapshot(),
        },
        {
          onSaved: (filePath, text, result) => {
            const current = live.current.activeNote;
            if (current && current.filePath === filePath) {
              setActiveNote({
                ...current,
                content: text,
                updatedAtMs: result.updatedAtMs,
                version: result.version ?? current.version,
              });
            }
            setLibraryNotes((notes) =>
              notes.some((entry) => entry.filePath === filePath)
                ? notes.map((entry) =>
                    entry.filePath === filePath ? { ...entry, updatedAtMs: result.updatedAtMs } : entry,
                  )
                : notes,
            );
            setErrorMessage(null);
          },
          onFailed: (message) => setErrorMessage(message),
          onConflict: (filePath, text, result) => conflictRef.current(filePath, text, result),
        },
      ),
  );

  // Both lists, stored whenever they arrive, even for a load that was replaced.
  const libraryRefresh = useCallback(async (folderPath: string): Promise<LibraryLists> => {
    const lists = await fetchLibraryLists(folderPath);
    setLibraryFolders(lists.folders);
    setLibraryNotes(lists.notes);
    return lists;
  }, []);

  // The settings record is written once at start (storing a migrated record
  // in its new form) and after every change.
  useEffect(() => saveSettings(settings), [settings]);

  const systemTheme = useSystemTheme();

  const showToday = useCallback(() => {
    nav.navigate("daily", { dailyDateKey: todayKey(), focusEditor: true, pushHistory: false, resetHistory: true });
  }, [nav.navigate]);

  // Each showing of the panel lands on today's note with nothing left open.
  // The handler is bound once the library flows below exist.
  const resetToTodayRef = useRef(showToday);
  usePanelOpened(() => resetToTodayRef.current());

  // The note loader: runs after the first render and whenever the location or
  // the notebook changes. Only the newest run may change state.
  const loaderRun = useRef(0);
  useEffect(() => {
    const run = ++loaderRun.current;
    const isCurrent = () => loaderRun.current === run;

    if (!notebookPath) {
      setLibraryFolders([]);
      setLibraryNotes([]);
      nav.selectLibraryNote(null);
      setActiveNote(null);
      replaceEditorContent("");
      setErrorMessage(null);
      setIsLoading(false);
      return;
    }
    if (screen === "settings") return;
    if (screen === "library") {
      libraryRefresh(notebookPath).then(
        () => isCurrent() && setErrorMessage(null),
        (failure) => isCurrent() && setErrorMessage(messageOf(failure)),
      );
      return;
    }

    setIsLoading(true);
    setErrorMessage(null);
    // A save still waiting for its pause is written now, and the note is read
    // only after every save already sent has answered.
    autosave.flush();
    const load = async (): Promise<NoteDocument | null | "replaced"> => {
      const [lists] = await Promise.all([libraryRefresh(notebookPath), autosave.settled()]);
      if (!isCurrent()) return "replaced";
      if (screen === "daily") return openDailyNote(notebookPath, dailyDateKey);
      const chosen = lists.notes.find((entry) => entry.id === selectedLibraryNoteId) ?? lists.notes[0] ?? null;
      if ((chosen?.id ?? null) !== selectedLibraryNoteId) {
        // The selection moves to the note shown, which starts a new load.
        nav.selectLibraryNote(chosen?.id ?? null);
        return "replaced";
      }
      return chosen ? openLibraryNote(notebookPath, chosen.id) : null;
    };
    load().then(
      (loaded) => {
        if (loaded === "replaced" || !isCurrent()) return;
        // An edit whose save failed comes back instead of the file's text;
        // the autosave then tries to write it again.
        const unsaved = loaded ? autosave.unsavedText(loaded.filePath) : undefined;
        if (loaded) autosave.noteRead(loaded);
        replaceEditorContent(unsaved ?? loaded?.content ?? "");
        setActiveNote(loaded);
        setIsLoading(false);
      },
      (failure) => {
        if (!isCurrent()) return;
        replaceEditorContent("");
        setActiveNote(null);
        setErrorMessage(messageOf(failure));
        setIsLoading(false);
      },
    );
  }, [screen, dailyDateKey, selectedLibraryNoteId, notebookPath]);

  const shortcutStatus = useShortcutRegistration(settings.shortcut);

  // The autosave tests its condition whenever the note or the loading flag
  // changes; edits test it as they arrive (onEditorChange).
  useEffect(() => autosave.evaluate(), [activeNote, isLoading, autosave]);
  // A save still waiting when the page goes away is written, not dropped.
  useEffect(() => () => autosave.flush(), [autosave]);
  // Quitting waits until the text on show is on disk: an edit still inside
  // its pause is written at once, and an edit whose save failed is tried
  // once more. Keys typed just before the quit may still be on their way (the
  // engine hands the page one key at a time, while the quit request comes at
  // once), so it writes again until the editor has been quiet for a moment.
  useEffect(
    () =>
      onBeforeQuit(async () => {
        // Bounded: a save that keeps failing is not retried for ever.
        for (let round = 0; round < QUIT_ROUNDS; round++) {
          autosave.evaluate();
          autosave.flush();
          await autosave.settled();
          await new Promise((resolve) => window.setTimeout(resolve, QUIT_QUIET_MS));
          if (!autosave.hasScheduled()) return;
        }
      }),
    [autosave],
  );

  // The last selected library note is remembered across restarts.
  useEffect(() => {
    if (selectedLibraryNoteId !== settings.lastLibraryNoteId) {
      updateSettings({ lastLibraryNoteId: selectedLibraryNoteId });
    }
  }, [selectedLibraryNoteId]);

  const onEditorChange = useCallback(
    (markdown: EditorText) => {
      note.recordEditorContent(markdown);
      autosave.evaluate();
    },
    [autosave, note.recordEditorContent],
  );

  const chooseFolder = useNotebookFolderChoice(notebookPath, (path) => {
    updateSettings({ notebookPath: path });
    nav.navigate("daily", { dailyDateKey: todayKey(), focusEditor: true, pushHistory: false, resetHistory: true });
    setErrorMessage(null);
  });

  const leaveSettings = useCallback(() => {
    if (!nav.goBack()) showToday();
  }, [nav.goBack, showToday]);

  const flows = useLibraryFlows({
    notebookPath,
    screen,
    activeNote,
    live,
    latestLocation: () => nav.latest.current.location,
    navigate: nav.navigate,
    selectLibraryNote: nav.selectLibraryNote,
    libraryRefresh,
    autosave,
    setActiveNote,
    replaceEditorContent,
    setErrorMessage,
  });
  const textSearch = useTextSearch(notebookPath, flows.selectNote);

  const disk = useDiskChanges({
    notebookPath,
    activeFilePath: activeNote?.filePath ?? null,
    live,
    autosave,
    showFromDisk: (fresh) => {
      setActiveNote(fresh);
      replaceEditorContent(fresh.content);
      setDiskRevision((revision) => revision + 1);
    },
    setActiveNote,
    setErrorMessage,
  });
  conflictRef.current = disk.onConflict;

  useEffect(() => {
    resetToTodayRef.current = () => {
      flows.closeSheets();
      flows.cancelRename();
      showToday();
      // Another program may have changed the note while the panel was hidden.
      disk.check();
    };
  });

  // Escape at window level: the topmost sheet or dialog, then one step back,
  // then the panel hides.
  useEscapeKey({
    isRenaming: flows.isRenaming,
    isDeleting: flows.isDeleting,
    isComposerOpen: flows.isComposerOpen,
    closeComposer: flows.closeComposer,
    isNoteDeleteOpen: flows.isNoteDeleteOpen,
    cancelNoteDelete: flows.cancelNoteDelete,
    isFolderDeleteOpen: flows.isFolderDeleteOpen,
    cancelFolderDelete: flows.cancelFolderDelete,
    goBack: nav.goBack,
  });

  const hasNotebook = Boolean(notebookPath);
  const onDailyScreen = hasNotebook && screen === "daily";
  const dayButtons = {
    canGoPrevious: onDailyScreen,
    canGoNext: onDailyScreen && dailyDateKey <= today,
    isPlanTomorrow: onDailyScreen && dailyDateKey === today,
  };
  const goPreviousDay = () => {
    if (!dayButtons.canGoPrevious) return false;
    nav.navigate("daily", { dailyDateKey: shiftDateKey(dailyDateKey, -1), pushHistory: false });
    return true;
  };
  const goNextDay = () => {
    if (!dayButtons.canGoNext) return false;
    nav.navigate("daily", { dailyDateKey: shiftDateKey(dailyDateKey, 1), pushHistory: false });
    return true;
  };

  const isNoteScreen = hasNotebook && (screen === "daily" || screen === "library-editor");
  const fileActions = useNoteFileActions(activeNote, isNoteScreen, isLoading, autosave, setErrorMessage);
  const handOver = (action: () => void) => () => {
    if (!fileActions.canHandOver) return false;
    action();
    return true;
  };
  useNoteKeys({
    "open-in-default-app": handOver(fileActions.openInDefaultApp),
    "reveal-in-file-manager": handOver(fileActions.revealInFileManager),
    "previous-day": goPreviousDay,
    "next-day": goNextDay,
  });

  const title =
    screen === "settings"
      ? "Settings"
      : screen === "library"
        ? "Notes"
        : screen === "daily"
          ? formatDayHeading(dailyDateKey)
          : (activeNote?.title ?? "Note");

  const editorStyle = {
    "--editor-font-family": editorFontStack(settings.fontFamily),
    "--editor-font-size": `${settings.fontSize}px`,
    "--editor-line-height": String(settings.lineHeight),
  } as CSSProperties;

  let body;
  if (!hasNotebook) {
    body = <Onboarding onChooseFolder={chooseFolder} />;
  } else if (screen === "settings") {
    body = (
      <SettingsPanel
        settings={settings}
        shortcutStatus={shortcutStatus}
        onChange={(change: SettingsChange) => updateSettings(change)}
        onChooseFolder={chooseFolder}
        onClose={leaveSettings}
      />
    );
  } else if (screen === "library") {
    body = (
      <LibraryScreen
        libraryFolders={libraryFolders}
        libraryNotes={libraryNotes}
        selectedNoteId={selectedLibraryNoteId}
        errorMessage={errorMessage}
        onSelectNote={flows.selectNote}
        onCreateNote={() => flows.openComposer("note")}
        onCreateFolder={() => flows.openComposer("folder")}
        onCreateNoteInFolder={(directory) => void flows.createUntitledNote(directory)}
        onDeleteNote={flows.requestNoteDelete}
        onDeleteFolder={flows.requestFolderDelete}
        onSearchTextChange={textSearch.setText}
        textHits={textSearch.hits}
        onSelectTextHit={textSearch.selectHit}
      />
    );
  } else {
    body = (
      <main className="panel-body">
        {errorMessage && <div className="inline-message error">{errorMessage}</div>}
        {activeNote ? (
          <MarkdownEditor
            documentKey={`${activeNote.filePath}#${diskRevision}`}
            noteFilePath={activeNote.filePath}
            value={live.current.editorContent}
            isLoading={isLoading}
            focusToken={nav.focusToken}
            onChange={onEditorChange}
            onError={setErrorMessage}
            revealText={textSearch.revealFor(activeNote.filePath)}
            onRevealed={textSearch.revealed}
            style={editorStyle}
          />
        ) : (
          <EmptyState isLoading={isLoading} />
        )}
      </main>
    );
  }

  return (
    <div className={`app-shell theme-${effectiveTheme(settings.theme, systemTheme)}`}>
      <div className="panel-frame">
        <AppHeader
          screen={screen}
          title={title}
          hasNotebook={hasNotebook}
          dayButtons={dayButtons}
          titleContent={
            flows.isRenaming ? (
              <RenameTitleField
                value={flows.renameValue}
                onChange={flows.setRenameValue}
                onCommit={() => void flows.commitRename()}
                onCancel={flows.cancelRename}
              />
            ) : undefined
          }
          isTitleEditable={flows.canRename}
          onTitleDoubleClick={flows.startRename}
          canDeleteNote={flows.canRename}
          onPreviousDay={goPreviousDay}
          onNextDay={goNextDay}
          canHandOverNote={fileActions.canHandOver}
          onOpenNoteInDefaultApp={fileActions.openInDefaultApp}
          onRevealNoteInFileManager={fileActions.revealInFileManager}
          onToday={showToday}
          onBackToNotes={() => nav.navigate("library")}
          onOpenLibrary={() => nav.navigate("library")}
          onCreateNote={() => void flows.createUntitledNote()}
          onDeleteNote={flows.requestActiveNoteDelete}
          onToggleSettings={() => (screen === "settings" ? leaveSettings() : nav.navigate("settings"))}
        />
        {body}
      </div>
      <LibraryDialogs flows={flows} libraryNotes={libraryNotes} libraryFolders={libraryFolders} />
    </div>
  );
}
