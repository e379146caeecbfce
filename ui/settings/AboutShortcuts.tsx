// Reminders of the panel's keys. Text only: nothing here binds a key.
const ENTRIES: ReadonlyArray<[keys: string, caption: string]> = [
  ["⌘O", "Open file"],
  ["⌘⇧O", "In Finder"],
  ["←", "Prev day"],
  ["→", "Next day"],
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
