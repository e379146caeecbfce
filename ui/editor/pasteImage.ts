// Pasted image data is stored next to the note by the native side; the note
// then refers to it by a relative path.
import type { Editor } from "@tiptap/core";
import { convertFileSrc, savePastedImage } from "../app/commands";
import { messageOf } from "../app/messages";
import { altFromFileName } from "./imagePaths";

export function firstImageFile(data: DataTransfer | null): File | null {
  if (!data) return null;
  for (const item of Array.from(data.items ?? [])) {
    if (item.type.startsWith("image/")) return item.getAsFile();
  }
  return null;
}

async function fileBytes(file: Blob): Promise<Uint8Array> {
  if (typeof file.arrayBuffer === "function") return new Uint8Array(await file.arrayBuffer());
  return new Uint8Array(await new Response(file).arrayBuffer());
}

export interface PasteImageTarget {
  noteFilePath: string;
  // Whether the editor the image was pasted into is still the one on show.
  // An image pasted into a note that is gone is never inserted elsewhere.
  isCurrent(): boolean;
  editor: Editor;
  onError(message: string | null): void;
}

export async function storePastedImage(file: File, target: PasteImageTarget): Promise<void> {
  let stored;
  try {
    const bytes = await fileBytes(file);
    stored = await savePastedImage(target.noteFilePath, bytes, file.type);
  } catch (failure) {
    target.onError(messageOf(failure));
    return;
  }
  // The file stays stored beside the note it was pasted into; only the
  // insertion is skipped when that note is no longer in the editor.
  if (!target.isCurrent() || target.editor.isDestroyed) return;
  target.editor
    .chain()
    .focus()
    .insertContent({
      type: "image",
      attrs: {
        src: convertFileSrc(stored.filePath),
        markdownSrc: stored.markdownPath,
        alt: altFromFileName(file.name),
        title: null,
      },
    })
    .run();
  target.onError(null);
}
