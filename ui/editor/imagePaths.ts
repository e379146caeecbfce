// Images are written into notes by relative path; the web view loads them
// through the shell's asset address. These rules turn one into the other.
import { convertFileSrc } from "../bridge/commands";

const UNRESOLVED_PATH = /^(?:[a-z][a-z0-9+.-]*:|\/\/|#)/i;

// A path segment with its %-escapes decoded, as Markdown readers take image
// paths ("my%20shot.png" is the file "my shot.png"). A segment that does not
// decode, or would decode into a "/", is a file name as it stands.
function decodedSegment(segment: string): string {
  if (!segment.includes("%")) return segment;
  try {
    const decoded = decodeURIComponent(segment);
    return decoded.includes("/") ? segment : decoded;
  } catch {
    return segment;
  }
}

// The absolute file path of an image path written in the note at
// `noteFilePath`, or null when the path is a URL, an anchor or empty and
// must be used as it stands. ".." never climbs above the root, and a leading
// "/" stays inside the note's folder: notes never reach outside by path.
export function imageFilePath(noteFilePath: string, path: string): string | null {
  if (!path || UNRESOLVED_PATH.test(path)) return null;
  const normalised = noteFilePath.replaceAll("\\", "/");
  const slash = normalised.lastIndexOf("/");
  const folder = slash >= 0 ? normalised.slice(0, slash) : normalised;
  const parts = folder.split("/").filter((piece) => piece !== "");
  for (const segment of path.split("/").map(decodedSegment)) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") parts.pop();
    else parts.push(segment);
  }
  return `/${parts.join("/")}`;
}

export function resolveImageSrc(noteFilePath: string, path: string | null | undefined): string {
  if (!path) return path ?? "";
  const filePath = imageFilePath(noteFilePath, path);
  return filePath === null ? path : convertFileSrc(filePath);
}

// Alt text for a pasted file: its name without the last extension.
export function altFromFileName(name: string | null | undefined): string {
  const stem = (name ?? "").replace(/\.[^.]+$/, "");
  return stem === "" ? "image" : stem;
}
