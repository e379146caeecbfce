// Whether a library item (note or folder) lies anywhere below the folder at
// `folderPath`, directly or in a subfolder. Paths are library-relative.
export function isInsideFolder(
  item: { directory: string; relativePath: string },
  folderPath: string,
): boolean {
  return item.directory === folderPath || item.relativePath.startsWith(`${folderPath}/`);
}
