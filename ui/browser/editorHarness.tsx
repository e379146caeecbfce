// Mounts the page's components in a real browser with a fake native bridge,
// for the browser tests and the typing benchmark. Driven from outside through
// `window.harness`.
import { StrictMode, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { FakeKelpa } from "../testing/fakeNotebook";
import { MarkdownEditor } from "../editor/MarkdownEditor";
import { App } from "../app/App";
import { SETTINGS_STORAGE_KEY } from "../app/settingsStorage";
import { sampleNote } from "./sampleNote.mjs";
import { FakeNotebook, NOTEBOOK } from "../testing/fakeNotebook";
import { todayKey } from "../shared/dates";
import MarkdownIt from "markdown-it";
// The editor's own rules, as on the app's page (the harness has none of the app's look).
import "../styles/prosemirror.css";
import { mergeTexts } from "../app/noteSession/threeWayMerge";

const fake = new FakeKelpa();
window.__kelpa = fake;

interface ChangeRecord {
  markdown: string;
  at: number;
  // How long the editor took to write the Markdown: the work the page does
  // when the save pause ends.
  writeMs: number;
}

const changes: ChangeRecord[] = [];
const errors: (string | null)[] = [];
let root: Root | null = null;
let setProps: ((props: Partial<EditorHostProps>) => void) | null = null;
// Resolves with the time the next mounted App is handed today's note.
let openAnswered: ((at: number) => void) | null = null;

interface EditorHostProps {
  value: string;
  documentKey: string;
  noteFilePath: string;
  isLoading: boolean;
  focusToken: number;
  keepsView?: boolean;
}

// Holds the value as the App does: every report becomes the next `value`.
function EditorHost(initial: EditorHostProps) {
  const [props, setState] = useState(initial);
  setProps = (next) => setState((current) => ({ ...current, ...next }));
  return (
    <MarkdownEditor
      {...props}
      onChange={(read) => {
        const start = performance.now();
        const markdown = read();
        const at = performance.now();
        changes.push({ markdown, at, writeMs: at - start });
        setState((current) => ({ ...current, value: markdown }));
      }}
      onError={(message) => errors.push(message)}
    />
  );
}

function remount(element: React.ReactElement) {
  root?.unmount();
  document.getElementById("root")!.innerHTML = "";
  root = createRoot(document.getElementById("root")!);
  root.render(<StrictMode>{element}</StrictMode>);
}

const harness = {
  fake,
  changes,
  errors,
  sampleNote,
  mergeTexts,
  mountEditor(props: Partial<EditorHostProps> = {}) {
    changes.length = 0;
    errors.length = 0;
    remount(
      <EditorHost
        value=""
        documentKey="/nb/notes/a.md"
        noteFilePath="/nb/notes/a.md"
        isLoading={false}
        focusToken={0}
        {...props}
      />,
    );
  },
  unmount() {
    root?.unmount();
    root = null;
  },
  setEditorProps(props: Partial<EditorHostProps>) {
    setProps?.(props);
  },
  mountApp(settings: Record<string, unknown>) {
    localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(settings));
    remount(<App />);
  },
  // The whole page over an in-memory notebook whose note for today holds
  // `todayContent`.
  mountAppWithToday(todayContent: string) {
    fake.handlers.clear();
    const notebook = new FakeNotebook().install(fake);
    notebook.writeDaily(todayKey(), todayContent);
    const opened = openAnswered;
    openAnswered = null;
    const open = fake.handlers.get("open_daily_note");
    if (opened && open) {
      fake.on("open_daily_note", (args, bytes) => {
        const answer = open(args, bytes);
        opened(performance.now());
        return answer;
      });
    }
    localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify({ notebookPath: NOTEBOOK }));
    remount(<App />);
    return notebook;
  },
  // The time the App next mounted by mountAppWithToday gets its open answer.
  timeOpenAnswer(): Promise<number> {
    return new Promise((resolve) => (openAnswered = resolve));
  },
  // The plain rendering the opening benchmark compares the editor with.
  renderMarkdown(text: string): string {
    return new MarkdownIt().render(text);
  },
  lastMarkdown(): string | null {
    return changes.length ? changes[changes.length - 1].markdown : null;
  },
};

declare global {
  interface Window {
    harness: typeof harness;
  }
}
window.harness = harness;
