// Reminders of the panel's keys; the App binds them (see noteKeys).
const ENTRIES: ReadonlyArray<[keys: string, caption: string]> = [
  ["Ctrl+O", "Open file"],
  ["Ctrl+Shift+O", "In file manager"],
  ["Alt+←", "Prev day"],
  ["Alt+→", "Next day"],
  ["Ctrl+F", "Search all"],
];

export function AboutShortcuts() {
  return (
    <div className="settings-shortcuts" role="group" aria-label="Keyboard shortcuts">
      {ENTRIES.map(([keys, caption]) => (
        <div className="settings-shortcut" key={caption}>
          <kbd>{keys}</kbd>
          <span>{caption}</span>
        </div>
      ))}
    </div>
  );
}
