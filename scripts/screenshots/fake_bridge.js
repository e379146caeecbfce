// A stand-in for kelpa's native bridge over the sample notebook, injected into
// the page before its scripts run so the built page can be photographed in a
// plain browser. Runs in the page: it reads its data from
// window.__kelpaScreenshot ({ sample, settings }).
(() => {
  const { sample, settings } = window.__kelpaScreenshot;
  const ROOT = "/home/me/Notebook";
  const now = Date.now();
  const minutesAgo = (n) => now - n * 60 * 1000;
  const pad = (n) => String(n).padStart(2, "0");
  const today = new Date();
  const todayKey = `${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;

  const parentOf = (path) => (path.includes("/") ? path.slice(0, path.lastIndexOf("/")) : "");
  const folders = sample.folders.map((relativePath) => ({
    id: relativePath,
    name: relativePath.split("/").pop(),
    relativePath,
    directory: parentOf(relativePath),
    updatedAtMs: minutesAgo(30),
  }));
  const texts = {};
  const notes = sample.notes.map(([id, title, age, content]) => {
    texts[id] = content;
    return {
      id,
      title,
      filePath: `${ROOT}/notes/${id}.md`,
      relativePath: `${id}.md`,
      directory: parentOf(id),
      updatedAtMs: minutesAgo(age),
    };
  });

  const commands = {
    open_daily_note: ({ dateKey }) => ({
      id: dateKey,
      title: dateKey,
      filePath: `${ROOT}/daily/${dateKey}.md`,
      relativePath: `${dateKey}.md`,
      directory: "",
      kind: "daily",
      content: dateKey === todayKey ? sample.dailyText : "",
      updatedAtMs: minutesAgo(1),
    }),
    list_library_notes: () => notes,
    list_library_folders: () => folders,
    open_library_note: ({ noteId }) => {
      const note = notes.find((n) => n.id === noteId);
      if (!note) throw "Couldn't find the note.";
      return { ...note, kind: "library", content: texts[noteId] };
    },
    save_note: () => ({ persisted: true, updatedAtMs: Date.now() }),
    sync_global_shortcut: ({ shortcut }) => `Active: ${String(shortcut).trim()}`,
    set_panel_auto_hide: () => null,
    hide_main_window: () => null,
    list_system_fonts: () => sample.systemFonts,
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

  localStorage.setItem("kelpa.settings.v1", JSON.stringify({ ...settings, notebookPath: settings.notebookPath && ROOT }));
})();
