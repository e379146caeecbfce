import { useId, type FormEvent } from "react";
import { useBackdropClose } from "./useBackdropClose";

export type ComposerKind = "note" | "folder";

const TEXTS: Record<ComposerKind, { kicker: string; heading: string; label: string; placeholder: string; hint: string }> = {
  note: {
    kicker: "New note",
    heading: "Create a markdown file in notes/.",
    label: "Title",
    placeholder: "Project brief",
    hint: "The note will be created as a .md file.",
  },
  folder: {
    kicker: "New folder",
    heading: "Create a folder inside notes/.",
    label: "Folder name",
    placeholder: "projects/client",
    hint: "Use a path like projects/client to nest folders.",
  },
};

export interface LibraryComposerProps {
  kind: ComposerKind;
  value: string;
  // Why the last create failed; shown in the sheet, which covers the page.
  errorMessage: string | null;
  onChange: (value: string) => void;
  onSubmit: () => void;
  onClose: () => void;
}

export function LibraryComposer({ kind, value, errorMessage, onChange, onSubmit, onClose }: LibraryComposerProps) {
  const texts = TEXTS[kind];
  const headingId = useId();
  const backdrop = useBackdropClose(onClose);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <div className="sheet-backdrop" {...backdrop}>
      <form className="composer-modal" role="dialog" aria-modal="true" aria-labelledby={headingId} onSubmit={submit}>
        <p className="empty-kicker">{texts.kicker}</p>
        <h2 id={headingId}>{texts.heading}</h2>
        <label className="field-label" htmlFor="new-item-name">
          {texts.label}
        </label>
        <input
          id="new-item-name"
          type="text"
          autoFocus
          autoComplete="off"
          spellCheck={false}
          placeholder={texts.placeholder}
          value={value}
          onChange={(event) => onChange(event.target.value)}
        />
        <p className="field-hint">{texts.hint}</p>
        {errorMessage && (
          <p className="inline-message error" role="alert">
            {errorMessage}
          </p>
        )}
        <div className="composer-actions">
          <button type="button" className="secondary-button" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="primary-button">
            Create
          </button>
        </div>
      </form>
    </div>
  );
}
