import type { FolderSummary, NoteSummary } from "../app/types";

// Records as the native listing would return them, built from a path alone.
export function noteAt(relativeId: string, updatedAtMs = 1_000, title?: string): NoteSummary {
  const slash = relativeId.lastIndexOf("/");
  const stem = relativeId.slice(slash + 1);
  return {
    id: relativeId,
    title: title ?? stem.replace(/-/g, " ").replace(/^./, (c) => c.toUpperCase()),
    filePath: `/home/u/notebook/notes/${relativeId}.md`,
    relativePath: `${relativeId}.md`,
    directory: slash === -1 ? "" : relativeId.slice(0, slash),
    updatedAtMs,
  };
}

export function folderAt(relativePath: string, updatedAtMs = 1_000): FolderSummary {
  const slash = relativePath.lastIndexOf("/");
  return {
    id: relativePath,
    name: relativePath.slice(slash + 1),
    relativePath,
    directory: slash === -1 ? "" : relativePath.slice(0, slash),
    updatedAtMs,
  };
}
