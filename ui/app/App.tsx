// The page's root: composes the settings, the navigation, the note session
// and the library flows, and switches between the screens. The editor, the
// library and the settings receive values and callbacks.
import { type CSSProperties, useCallback, useEffect, useState } from "react";
import { MarkdownEditor } from "../editor/MarkdownEditor";
import type { SettingsChange } from "../settings/SettingsPanel";
import { formatDayHeading, todayKey } from "../shared/dates";
import type { Settings } from "../shared/settings";
import { AppHeader } from "./AppHeader";
import { dayStartOf } from "./dayStart";
import { editorFontStack, effectiveTheme } from "./appearance";
import { EmptyState } from "./EmptyState";
import { lazyScreen, usePreloadWhenIdle } from "./lazyScreen";
import { LibraryDialogs } from "./LibraryDialogs";
import { useLibraryDeletes } from "./libraryFlows/useLibraryDeletes";
import { useNoteCreation } from "./libraryFlows/useNoteCreation";
import { useNoteRename } from "./libraryFlows/useNoteRename";
import { NATIVE_EVENTS } from "./nativeEvents";
import { useAppendRequests } from "./useAppendRequests";
import { useNoteSession } from "./noteSession/useNoteSession";
import { useEscapeKey } from "./panel/escapeKey";
import { useNoteKeys } from "./panel/noteKeys";
import { Onboarding } from "./panel/Onboarding";
import { useNotebookFolderChoice } from "./panel/useNotebookFolderChoice";
import { useReachHint } from "./panel/useReachHint";
import { useShortcutRegistration } from "./panel/useShortcutRegistration";
import { useSystemTheme } from "./panel/useSystemTheme";
import { RenameTitleField } from "./RenameTitleField";
import { loadSettings, saveSettings } from "./settingsStorage";
import { useDayNavigation } from "./useDayNavigation";
import { useLibraryLists } from "./useLibraryLists";
import { useNativeEvent } from "./useNativeEvent";
import { useNavigation } from "./useNavigation";
import { useNoteFileActions } from "./useNoteFileActions";
import { useTextSearch } from "./useTextSearch";
import { useOtherVersions } from "./useOtherVersions";
import { OtherVersionView, toolLabel } from "../conflicts/OtherVersionView";

const LibraryScreen = lazyScreen(() => import("./LibraryScreen").then((module) => module.LibraryScreen));
const SettingsPanel = lazyScreen(() => import("../settings/SettingsPanel").then((module) => module.SettingsPanel));

export function App() {
  usePreloadWhenIdle([LibraryScreen, SettingsPanel]);
  const [settings, setSettings] = useState<Settings>(() => loadSettings());
  const notebookPath = settings.notebookPath;
  const hasNotebook = Boolean(notebookPath);
  const updateSettings = useCallback((change: Partial<Settings>) => {
    setSettings((current) => ({ ...current, ...change }));
  }, []);
  // The settings record is written once at start (storing a migrated record
  // in its new form) and after every change.
  useEffect(() => saveSettings(settings), [settings]);
  const systemTheme = useSystemTheme();

  const nav = useNavigation({
    screen: "daily",
    dailyDateKey: todayKey(),
    selectedLibraryNoteId: settings.lastLibraryNoteId,
  });
  const { screen, dailyDateKey, selectedLibraryNoteId } = nav.location;
  const lists = useLibraryLists();
  const { session, shown } = useNoteSession({
    notebookPath,
    location: nav.location,
    selectLibraryNote: nav.selectLibraryNote,
    lists,
    dayStart: dayStartOf(settings),
    // A template that was moved or deleted is let go, and the settings say
    // why until the user chooses again: once, not on every new day.
    onStartNotice: (notice) => updateSettings({ dayTemplateNoteId: null, dayTemplateNotice: notice }),
  });
  const shortcutStatus = useShortcutRegistration(settings.shortcut);
  const appends = useAppendRequests({ notebookPath, location: nav.location, session, dayStart: dayStartOf(settings) });
  const reach = useReachHint(shortcutStatus, settings.reachHintShown, () => updateSettings({ reachHintShown: true }));

  // The last selected library note is remembered across restarts.
  useEffect(() => {
    if (selectedLibraryNoteId !== settings.lastLibraryNoteId) {
      updateSettings({ lastLibraryNoteId: selectedLibraryNoteId });
    }
  }, [selectedLibraryNoteId]);

  const days = useDayNavigation(nav, hasNotebook);
  const chooseFolder = useNotebookFolderChoice(notebookPath, (path) => {
    updateSettings({ notebookPath: path });
    days.showToday();
    session.showError(null);
  });
  const leaveSettings = useCallback(() => {
    if (!nav.goBack()) days.showToday();
  }, [nav.goBack, days.showToday]);

  const flowSetup = { notebookPath, session, nav, lists };
  const creation = useNoteCreation(flowSetup);
  const rename = useNoteRename({ ...flowSetup, screen, shownNote: shown.note });
  const deletes = useLibraryDeletes({ ...flowSetup, screen, shownNote: shown.note });
  const selectNote = useCallback(
    (noteId: string) => nav.navigate("library-editor", { selectedLibraryNoteId: noteId, focusEditor: true }),
    [nav.navigate],
  );
  const selectDay = useCallback(
    (dateKey: string) => nav.navigate("daily", { dailyDateKey: dateKey, focusEditor: true }),
    [nav.navigate],
  );
  const textSearch = useTextSearch(notebookPath, selectNote, selectDay);
  // Ctrl+F from any screen: the library's search field, which searches the
  // days too; Escape then steps back to where the user was.
  const [searchFocusToken, setSearchFocusToken] = useState(0);
  const openSearch = () => {
    if (!hasNotebook) return false;
    if (screen !== "library") nav.navigate("library");
    setSearchFocusToken((token) => token + 1);
    return true;
  };

  // Each showing of the panel lands on today's note with nothing left open.
  // Another program may have changed the note while the panel was hidden.
  useNativeEvent(NATIVE_EVENTS.panelOpened, () => {
    creation.closeComposer();
    deletes.closeDialogs();
    rename.cancelRename();
    days.showToday();
    session.checkDisk();
  });

  // Escape at window level: the topmost sheet or dialog, then one step back,
  // then the panel hides.
  useEscapeKey({
    isRenaming: rename.isRenaming,
    isDeleting: deletes.isDeleting,
    isComposerOpen: creation.isComposerOpen,
    closeComposer: creation.closeComposer,
    isNoteDeleteOpen: deletes.isNoteDeleteOpen,
    cancelNoteDelete: deletes.cancelNoteDelete,
    isFolderDeleteOpen: deletes.isFolderDeleteOpen,
    cancelFolderDelete: deletes.cancelFolderDelete,
    goBack: nav.goBack,
  });

  const isNoteScreen = hasNotebook && (screen === "daily" || screen === "library-editor");
  const versions = useOtherVersions(session, isNoteScreen ? shown.note : null, notebookPath, lists.refresh);
  const fileActions = useNoteFileActions(session, shown.note, isNoteScreen, shown.isLoading);
  const handOver = (action: () => void) => () => {
    if (!fileActions.canHandOver) return false;
    action();
    return true;
  };
  useNoteKeys({
    "open-in-default-app": handOver(fileActions.openInDefaultApp),
    "reveal-in-file-manager": handOver(fileActions.revealInFileManager),
    "previous-day": days.goPreviousDay,
    "next-day": days.goNextDay,
    search: openSearch,
  });

  const title =
    screen === "settings"
      ? "Settings"
      : screen === "library"
        ? "Notes"
        : screen === "daily"
          ? formatDayHeading(dailyDateKey)
          : (shown.note?.title ?? "Note");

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
        libraryFolders={lists.folders}
        libraryNotes={lists.notes}
        selectedNoteId={selectedLibraryNoteId}
        errorMessage={shown.errorMessage}
        onSelectNote={selectNote}
        onCreateNote={() => creation.openComposer("note")}
        onCreateFolder={() => creation.openComposer("folder")}
        onCreateNoteInFolder={(directory) => void creation.createUntitledNote(directory)}
        onDeleteNote={deletes.requestNoteDelete}
        onDeleteFolder={deletes.requestFolderDelete}
        onSearchTextChange={textSearch.setText}
        textHits={textSearch.hits}
        onSelectTextHit={textSearch.selectHit}
        searchFocusToken={searchFocusToken}
      />
    );
  } else {
    body = (
      <main className="panel-body">
        {shown.errorMessage && <div className="inline-message error">{shown.errorMessage}</div>}
        {reach.hint && (
          <div className="inline-message reach-hint" role="status">
            <span>{reach.hint}</span>
            <button type="button" className="inline-message-action" onClick={reach.dismiss}>
              Got it
            </button>
          </div>
        )}
        {versions.waiting > 0 && !versions.compared && (
          <div className="inline-message versions">
            <span>
              {screen === "daily" ? "This day" : "This note"} has{" "}
              {versions.waiting === 1 ? "another version" : `${versions.waiting} other versions`} waiting, left by a sync.
            </span>
            <button type="button" className="inline-message-action" disabled={versions.busy} onClick={versions.compare}>
              Compare
            </button>
          </div>
        )}
        {shown.note && versions.compared ? (
          <OtherVersionView
            noteTitle={shown.note.title}
            noteText={versions.compared.noteText}
            otherText={versions.compared.otherText}
            source={toolLabel(versions.compared.conflict.tool)}
            fileName={versions.compared.conflict.conflictPath.split("/").pop() ?? ""}
            busy={versions.busy}
            onChoose={versions.choose}
            onClose={versions.close}
          />
        ) : shown.note ? (
          <MarkdownEditor
            documentKey={`${shown.note.filePath}#${shown.diskRevision}`}
            noteFilePath={shown.note.filePath}
            value={session.editorText}
            keepsView={shown.keepsView}
            textRevision={shown.textRevision}
            isLoading={shown.isLoading}
            focusToken={nav.focusToken}
            onChange={session.edited}
            onError={session.showError}
            revealText={textSearch.revealFor(shown.note.filePath)}
            onRevealed={textSearch.revealed}
            appendRequest={screen === "daily" ? appends.request : null}
            claimAppend={appends.claim}
            onAppended={appends.appended}
            style={editorStyle}
          />
        ) : (
          <EmptyState isLoading={shown.isLoading} />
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
          dayButtons={days.dayButtons}
          titleContent={
            rename.isRenaming ? (
              <RenameTitleField
                value={rename.renameValue}
                onChange={rename.setRenameValue}
                onCommit={() => void rename.commitRename()}
                onCancel={rename.cancelRename}
              />
            ) : undefined
          }
          isTitleEditable={rename.canRename}
          onTitleDoubleClick={rename.startRename}
          canDeleteNote={rename.canRename}
          onPreviousDay={days.goPreviousDay}
          onNextDay={days.goNextDay}
          canHandOverNote={fileActions.canHandOver}
          onOpenNoteInDefaultApp={fileActions.openInDefaultApp}
          onRevealNoteInFileManager={fileActions.revealInFileManager}
          onToday={days.showToday}
          onBackToNotes={() => nav.navigate("library")}
          onOpenLibrary={() => nav.navigate("library")}
          onCreateNote={() => void creation.createUntitledNote()}
          onDeleteNote={deletes.requestActiveNoteDelete}
          onToggleSettings={() => (screen === "settings" ? leaveSettings() : nav.navigate("settings"))}
        />
        {body}
      </div>
      <LibraryDialogs
        creation={creation}
        deletes={deletes}
        libraryNotes={lists.notes}
        libraryFolders={lists.folders}
      />
    </div>
  );
}
