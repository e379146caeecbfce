// The sample notebook shown in the screenshots: a day's note with most of the
// Markdown the editor draws, and a small library of notes in folders.

export const NOTEBOOK_NAME = "Notebook";

export const DAILY_TEXT = [
  "## Morning",
  "",
  "Coffee with **Ana** about the *field notes* layout. She wants the `daily/` files to stay plain.",
  "",
  "- [x] Reply to the printer quote",
  "- [ ] Sketch the sidebar empty state",
  "- [ ] Book the train for Thursday",
  "",
  "> Write it down before it turns into a task.",
  "",
  "Ideas to follow up:",
  "",
  "- Try a [softer link colour](https://example.org/colour)",
  "- Ask about a weekly review page",
  "",
  "---",
  "",
  "```",
  'grep -R "TODO" notes/',
  "```",
  "",
].join("\n");

export const FOLDERS = ["projects", "projects/2026", "reading"];

// [id, title, minutes since the last change, text]
export const NOTES = [
  ["ideas", "Ideas", 3, "# Ideas\n\n- A calmer tray icon\n- Weekly review page\n"],
  ["projects/kelpa-roadmap", "Kelpa roadmap", 42, "# Kelpa roadmap\n\nShip the library, then images.\n\n- [ ] Library flows\n- [ ] Pasted images\n"],
  [
    "projects/launch-checklist-for-the-autumn-release-and-press",
    "Launch checklist for the autumn release and press",
    60 * 26,
    "# Launch checklist for the autumn release and press\n",
  ],
  ["projects/2026/q1-plan", "Q1 plan", 60 * 24 * 9, "# Q1 plan\n"],
  ["reading/essays", "Essays to read", 60 * 24 * 40, "# Essays to read\n"],
];

export const SYSTEM_FONTS = ["Cantarell", "DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Noto Sans", "Noto Sans Mono", "Noto Serif"];

export function settingsFor(notebookPath, theme) {
  return {
    notebookPath,
    theme,
    fontFamily: "Noto Serif",
    fontSize: 17,
    lineHeight: 1.6,
    shortcut: "CmdOrControl+Shift+M",
    lastLibraryNoteId: "projects/kelpa-roadmap",
  };
}
