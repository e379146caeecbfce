import type { Settings } from "../shared/settings";
import { AboutShortcuts } from "./AboutShortcuts";
import { LaunchAtLoginControl } from "./LaunchAtLoginControl";
import { NewDayControls } from "./NewDayControls";
import { SettingsSection } from "./SettingsSection";
import { SettingsSubsection } from "./SettingsSubsection";
import { ShortcutRecorder } from "./ShortcutRecorder";
import { ThemeControl } from "./ThemeControl";
import { TypographyControls } from "./TypographyControls";

export type SettingsChange = Partial<
  Pick<
    Settings,
    | "theme"
    | "fontFamily"
    | "fontSize"
    | "lineHeight"
    | "shortcut"
    | "dayTemplateNoteId"
    | "carryTasksToToday"
    | "dayTemplateNotice"
  >
>;

export interface SettingsPanelProps {
  settings: Settings;
  shortcutStatus: string | null;
  onChange: (change: SettingsChange) => void;
  onChooseFolder: () => void;
  onClose: () => void;
}

// Shows the settings it is given and reports each change as a one-field record;
// the App stores it and hands the result back.
export function SettingsPanel({ settings, shortcutStatus, onChange, onChooseFolder, onClose }: SettingsPanelProps) {
  return (
    <section className="settings-view" aria-label="Settings">
      <div className="settings-panel">
        <SettingsSection
          ariaLabel="Notebook"
          label="Notebook"
          action={
            <button type="button" className="settings-link-button" onClick={onChooseFolder}>
              Choose folder
            </button>
          }
        >
          <code className="folder-pill">{settings.notebookPath ?? "Choose a notebook folder to start using kelpa."}</code>
          <p className="settings-hint">
            kelpa keeps your files plain on disk — <code>daily/</code> for dated notes, <code>notes/</code> for
            everything else.
          </p>
        </SettingsSection>

        <SettingsSection ariaLabel="New days" label="New days">
          <NewDayControls
            notebookPath={settings.notebookPath}
            templateNoteId={settings.dayTemplateNoteId}
            carryTasks={settings.carryTasksToToday}
            notice={settings.dayTemplateNotice}
            onTemplate={(dayTemplateNoteId) => onChange({ dayTemplateNoteId, dayTemplateNotice: null })}
            onCarryTasks={(carryTasksToToday) => onChange({ carryTasksToToday })}
          />
        </SettingsSection>

        <SettingsSection ariaLabel="Theme" label="Theme">
          <ThemeControl theme={settings.theme} onSelect={(theme) => onChange({ theme })} />
        </SettingsSection>

        <SettingsSubsection label="Typography">
          <TypographyControls
            fontFamily={settings.fontFamily}
            fontSize={settings.fontSize}
            lineHeight={settings.lineHeight}
            onFontFamily={(fontFamily) => onChange({ fontFamily })}
            onFontSize={(fontSize) => onChange({ fontSize })}
            onLineHeight={(lineHeight) => onChange({ lineHeight })}
          />
        </SettingsSubsection>

        <SettingsSection ariaLabel="Shortcut" label="Global shortcut">
          <p className="settings-hint shortcut-hint">Press the button, then type the key combo you want.</p>
          <ShortcutRecorder shortcut={settings.shortcut} onRecord={(shortcut) => onChange({ shortcut })} />
          {shortcutStatus ? (
            <p className="field-status" role="status">
              {shortcutStatus}
            </p>
          ) : null}
        </SettingsSection>

        <SettingsSection ariaLabel="Startup" label="Startup">
          <LaunchAtLoginControl />
        </SettingsSection>

        <SettingsSubsection label="About">
          <p className="settings-hint settings-hint-flush">
            kelpa is a tiny notebook in your top bar for one simple habit: keep a plain markdown note for each day.
          </p>
          <p className="settings-hint settings-hint-flush">
            Everything saves automatically to normal <code>.md</code> files, so your notes stay easy to browse in
            your file manager and edit anywhere.
          </p>
          <AboutShortcuts />
        </SettingsSubsection>

        <div className="settings-footer">
          <button type="button" className="secondary-button" onClick={onClose}>
            Back to note
          </button>
        </div>
      </div>
    </section>
  );
}
