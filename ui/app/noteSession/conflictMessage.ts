// What the error line says when a save found the note changed by another
// program: the conflict copy named as the user finds it, below the notebook
// folder.
export function conflictMessage(notebookPath: string | null, conflictPath: string): string {
  const prefix = notebookPath ? `${notebookPath.replace(/\/+$/, "")}/` : "";
  const where = prefix && conflictPath.startsWith(prefix) ? conflictPath.slice(prefix.length) : conflictPath;
  return `Another program changed this note, so it now shows that version. What you typed was kept in ${where}.`;
}
