// The header every screen shares: day or back buttons on the left, the title
// in the centre, library and settings buttons on the right.
import type { ReactNode } from "react";
import {
  CalendarCheckIcon,
  ChevronLeftIcon,
  ChevronRightIcon,
  GearIcon,
  NoteSheetIcon,
  DeleteNoteIcon,
  OpenExternalIcon,
  PlusIcon,
  RevealInFolderIcon,
} from "../shared/icons";
import type { Screen } from "./useNavigation";

export interface DayButtonsState {
  canGoPrevious: boolean;
  canGoNext: boolean;
  // Today is shown: the next-day button offers to plan tomorrow.
  isPlanTomorrow: boolean;
}

export interface AppHeaderProps {
  screen: Screen;
  title: string;
  // Replaces the plain title, e.g. with the rename field.
  titleContent?: ReactNode;
  isTitleEditable?: boolean;
  onTitleDoubleClick?: () => void;
  hasNotebook: boolean;
  dayButtons: DayButtonsState;
  canDeleteNote: boolean;
  onPreviousDay: () => void;
  onNextDay: () => void;
  // A note is on screen: it can go to its default app or the file manager.
  canHandOverNote?: boolean;
  onOpenNoteInDefaultApp?: () => void;
  onRevealNoteInFileManager?: () => void;
  onToday: () => void;
  onBackToNotes: () => void;
  onOpenLibrary: () => void;
  onCreateNote: () => void;
  onDeleteNote: () => void;
  onToggleSettings: () => void;
}

interface IconButtonProps {
  label: string;
  isCompact?: boolean;
  onClick: () => void;
  isDisabled?: boolean;
  isActive?: boolean;
  isMuted?: boolean;
  children: ReactNode;
}

function IconButton({ label, onClick, isDisabled, isActive, isMuted, isCompact, children }: IconButtonProps) {
  const className = [
    "header-icon",
    isActive ? "active" : "",
    isMuted ? "is-muted-clickable" : "",
    isCompact ? "is-compact" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <button type="button" className={className} aria-label={label} title={label} disabled={isDisabled} onClick={onClick}>
      {children}
    </button>
  );
}

export function AppHeader(props: AppHeaderProps) {
  const { screen, dayButtons, hasNotebook } = props;
  const isLibraryScreen = screen === "library" || screen === "library-editor";
  const nextLabel = dayButtons.isPlanTomorrow ? "Plan tomorrow" : "Next day";
  return (
    <header className="panel-header">
      <div className="header-side">
        {screen === "library-editor" ? (
          <IconButton label="Back to notes" onClick={props.onBackToNotes}>
            <ChevronLeftIcon />
          </IconButton>
        ) : (
          <>
            <IconButton label="Previous day" onClick={props.onPreviousDay} isDisabled={!dayButtons.canGoPrevious}>
              <ChevronLeftIcon />
            </IconButton>
            <IconButton label="Go to today" onClick={props.onToday} isActive={screen === "daily"}>
              <CalendarCheckIcon />
            </IconButton>
            <IconButton
              label={nextLabel}
              onClick={props.onNextDay}
              isDisabled={!dayButtons.canGoNext}
              isMuted={dayButtons.isPlanTomorrow}
            >
              <ChevronRightIcon />
            </IconButton>
          </>
        )}
      </div>
      {props.titleContent ?? (
        <div
          className={props.isTitleEditable ? "header-title is-editable" : "header-title"}
          title={props.title}
          onDoubleClick={props.onTitleDoubleClick}
        >
          {props.title}
        </div>
      )}
      <div className="header-side header-side-right">
        {props.canHandOverNote && props.onOpenNoteInDefaultApp && props.onRevealNoteInFileManager && (
          <>
            <IconButton label="Open in default app (Ctrl+O)" onClick={props.onOpenNoteInDefaultApp} isCompact>
              <OpenExternalIcon />
            </IconButton>
            <IconButton
              label="Show in file manager (Ctrl+Shift+O)"
              onClick={props.onRevealNoteInFileManager}
              isCompact
            >
              <RevealInFolderIcon />
            </IconButton>
          </>
        )}
        {isLibraryScreen ? (
          <IconButton label="Create note" onClick={props.onCreateNote} isDisabled={!hasNotebook} isActive>
            <PlusIcon scale="header" />
          </IconButton>
        ) : (
          <IconButton label="Notes" onClick={props.onOpenLibrary} isDisabled={!hasNotebook}>
            <NoteSheetIcon />
          </IconButton>
        )}
        {props.canDeleteNote && (
          <IconButton label="Delete note" onClick={props.onDeleteNote}>
            <DeleteNoteIcon />
          </IconButton>
        )}
        <IconButton
          label={screen === "settings" ? "Return to note" : "Open settings"}
          onClick={props.onToggleSettings}
          isActive={screen === "settings"}
        >
          <GearIcon />
        </IconButton>
      </div>
    </header>
  );
}
