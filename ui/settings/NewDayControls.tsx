import { useEffect, useState } from "react";
import { listLibraryNotes } from "../bridge/commands";

export interface NewDayControlsProps {
  notebookPath: string | null;
  templateNoteId: string | null;
  carryTasks: boolean;
  // Why the last template was let go; shown until the user chooses again.
  notice: string | null;
  onTemplate: (noteId: string | null) => void;
  onCarryTasks: (carryTasks: boolean) => void;
}

// "New days start from" and "Bring unfinished tasks to today". The library
// is read on every showing of the settings, so a note just made is there.
export function NewDayControls(props: NewDayControlsProps) {
  const [noteIds, setNoteIds] = useState<string[]>([]);

  useEffect(() => {
    if (!props.notebookPath) return;
    let isCurrent = true;
    // A library that can't be listed offers only the note already chosen;
    // the library screen is where its failure is told.
    listLibraryNotes(props.notebookPath).then(
      (notes) => isCurrent && setNoteIds(notes.map((note) => note.id)),
      () => {},
    );
    return () => {
      isCurrent = false;
    };
  }, [props.notebookPath]);

  // The chosen note stays choosable while the list loads or if it is gone.
  const choices =
    props.templateNoteId && !noteIds.includes(props.templateNoteId) ? [props.templateNoteId, ...noteIds] : noteIds;

  return (
    <>
      <div className="settings-subsection-group">
        <label className="settings-sublabel" htmlFor="day-template">
          New days start from
        </label>
        <div className="font-select-wrap">
          <select
            className="font-select"
            id="day-template"
            value={props.templateNoteId ?? ""}
            onChange={(event) => props.onTemplate(event.target.value === "" ? null : event.target.value)}
          >
            <option value="">An empty note</option>
            {choices.map((id) => (
              <option key={id} value={id}>
                {id}
              </option>
            ))}
          </select>
          <svg className="font-select-chevron" viewBox="0 0 24 24" aria-hidden="true">
            <path d="M6 9l6 6 6-6" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </div>
        <p className="settings-hint settings-hint-flush">
          Today&apos;s note starts with that note&apos;s text; <code>{"{{date}}"}</code>,{" "}
          <code>{"{{weekday}}"}</code> and <code>{"{{day}}"}</code> become today&apos;s date, and a{" "}
          <code>{"{{tasks}}"}</code> line marks where unfinished tasks go. Days you only look at stay empty.
        </p>
        {props.notice ? (
          <p className="field-status" role="status">
            {`${props.notice} New days start empty until you choose another note.`}
          </p>
        ) : null}
      </div>
      <label className="settings-toggle-row">
        <span className="settings-toggle-text">
          <span className="settings-toggle-label">Bring unfinished tasks to today</span>
          <span className="settings-hint settings-hint-flush">
            Open <code>- [ ]</code> tasks of the last day you wrote in are added to today&apos;s new note.
          </span>
        </span>
        <input
          type="checkbox"
          role="switch"
          className="settings-switch"
          checked={props.carryTasks}
          onChange={(event) => props.onCarryTasks(event.target.checked)}
        />
      </label>
    </>
  );
}
