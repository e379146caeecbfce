// Mounts the library sidebar with a large generated library inside a panel
// of the real size, plus a plain input with no tree as the baseline, and
// records for each keystroke the time from the key event to the next frame
// painted after it.
import { createRoot } from "react-dom/client";
import "../styles/app.css";
import { LibraryView } from "../library/LibraryView";
import { generateLibrary } from "./generateLibrary";

declare global {
  interface Window {
    benchSamples: Record<string, number[]>;
    benchReady: boolean;
    // The note the tree draws last: the last top-level note by title.
    benchLastTopLevelTitle: string;
  }
}

window.benchSamples = { tree: [], baseline: [] };

// Key event → (the page handles it, the engine lays out and paints) → a task
// queued from the next animation frame runs after that frame's paint.
function timeUntilPainted(kind: "tree" | "baseline") {
  return (event: KeyboardEvent) => {
    const start = event.timeStamp;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => window.benchSamples[kind].push(performance.now() - start);
      channel.port2.postMessage(null);
    });
  };
}

const size = new URLSearchParams(location.search);
const { notes, folders } = generateLibrary(Number(size.get("notes") ?? 10_000), Number(size.get("areas") ?? 50));
window.benchLastTopLevelTitle = notes
  .filter((note) => note.directory === "")
  .map((note) => note.title)
  .sort(new Intl.Collator().compare)
  .at(-1)!;
const noop = () => {};
const host = document.getElementById("root")!;
host.style.cssText = "width:412px;height:520px;display:flex;flex-direction:column";
host.className = "app-shell theme-light";
// The panel body's frame: a fixed-height column whose library section is the
// scroll area. The stylesheet gives the section the same rules; repeating
// them keeps the figure meaningful on a branch whose stylesheet lags behind.
const frame = document.createElement("style");
frame.textContent = ".library-view{flex:1;min-height:0;overflow-y:auto}";
document.head.append(frame);

const baseline = document.createElement("input");
baseline.id = "baseline-input";
baseline.style.cssText = "position:fixed;left:440px;top:20px;width:200px";
document.body.append(baseline);
baseline.addEventListener("keydown", timeUntilPainted("baseline"), true);

createRoot(host).render(
  <LibraryView
    libraryNotes={notes}
    libraryFolders={folders}
    selectedNoteId={notes[42].id}
    onSelectNote={noop}
    onCreateNote={noop}
    onCreateFolder={noop}
    onCreateNoteInFolder={noop}
    onDeleteNote={noop}
    onDeleteFolder={noop}
  />,
);

const waitForSearch = () => {
  const input = document.getElementById("library-search");
  if (!input) return requestAnimationFrame(waitForSearch);
  input.addEventListener("keydown", timeUntilPainted("tree"), true);
  window.benchReady = true;
};
waitForSearch();
