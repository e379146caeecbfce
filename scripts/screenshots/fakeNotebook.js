// A stand-in for kelpa's native bridge with a small sample notebook, injected
// into the page before its scripts run so the built page can be photographed
// in a plain browser. Runs in the page: no imports, no Node APIs.
(() => {
  const config = window.__kelpaScreenshotConfig || {};
  const ROOT = "/home/me/Notebook";
  const now = Date.now();
  const minutes = (n) => now - n * 60 * 1000;
  const pad = (n) => String(n).padStart(2, "0");
  const today = new Date();
  const todayKey = `${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;

  const dailyText = [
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
    "grep -R \"TODO\" notes/",
    "```",
    "",
  ].join("\n");

  const folders = [
    { id: "projects", name: "projects", relativePath: "projects", directory: "", updatedAtMs: minutes(30) },
    { id: "projects/2026", name: "2026", relativePath: "projects/2026", directory: "projects", updatedAtMs: minutes(90) },
    { id: "reading", name: "reading", relativePath: "reading", directory: "", updatedAtMs: minutes(600) },
  ];

  const noteTexts = {};
  const notes = [
    ["ideas", "Ideas", minutes(3), "# Ideas\n\n- A calmer tray icon\n- Weekly review page\n"],
    ["projects/kelpa-roadmap", "Kelpa roadmap", minutes(42), "# Kelpa roadmap\n\nShip the library, then images.\n"],
    ["projects/launch-checklist-for-the-autumn-release-and-press", "Launch checklist for the autumn release and press", minutes(60 * 26), "# Launch checklist\n"],
    ["projects/2026/q1-plan", "Q1 plan", minutes(60 * 24 * 9), "# Q1 plan\n"],
    ["reading/essays", "Essays to read", minutes(60 * 24 * 40), "# Essays to read\n"],
  ].map(([id, title, updatedAtMs, content]) => {
    const slash = id.lastIndexOf("/");
    const relativePath = `${id}.md`;
    const filePath = `${ROOT}/notes/${relativePath}`;
    noteTexts[id] = content;
    return { id, title, filePath, relativePath, directory: slash < 0 ? "" : id.slice(0, slash), updatedAtMs };
  });

  const noteDocument = (summary, kind, content) => ({ ...summary, kind, content });

  const commands = {
    open_daily_note: ({ dateKey }) =>
      noteDocument(
        {
          id: dateKey,
          title: dateKey,
          filePath: `${ROOT}/daily/${dateKey}.md`,
          relativePath: `${dateKey}.md`,
          directory: "",
          updatedAtMs: minutes(1),
        },
        "daily",
        dateKey === todayKey ? dailyText : "",
      ),
    list_library_notes: () => notes,
    list_library_folders: () => folders,
    open_library_note: ({ noteId }) => {
      const note = notes.find((n) => n.id === noteId);
      if (!note) throw "Couldn't find the note.";
      return noteDocument(note, "library", noteTexts[noteId]);
    },
    save_note: () => ({ persisted: true, updatedAtMs: Date.now() }),
    sync_global_shortcut: ({ shortcut }) => `Active: ${String(shortcut).trim()}`,
    set_panel_auto_hide: () => null,
    hide_main_window: () => null,
    list_system_fonts: () => ["Cantarell", "DejaVu Sans", "DejaVu Serif", "Noto Sans Mono"],
  };

  window.__kelpa = {
    invoke(command, args) {
      return new Promise((resolve, reject) => {
        const handler = commands[command];
        if (!handler) return reject(`The screenshot notebook has no "${command}".`);
        try {
          resolve(handler(args || {}));
        } catch (failure) {
          reject(failure);
        }
      });
    },
    invokeWithBytes() {
      return Promise.reject("Pasting images is not part of the screenshots.");
    },
    listen() {
      return () => {};
    },
    openFolderDialog() {
      return Promise.resolve(null);
    },
    convertFileSrc(filePath) {
      return filePath;
    },
  };

  const settings = {
    notebookPath: config.onboarding ? null : ROOT,
    theme: config.theme || "system",
    fontFamily: "Iowan Old Style",
    fontSize: 17,
    lineHeight: 1.6,
    shortcut: "CmdOrControl+Shift+M",
    lastLibraryNoteId: "projects/kelpa-roadmap",
  };
  localStorage.setItem("kelpa.settings.v1", JSON.stringify(settings));
})();
