// Pasted image data is stored next to the note by the native side; the note
// then refers to it by a relative path.
import type { Editor } from "@tiptap/core";
import { Fragment, type Node as ProseMirrorNode, Slice } from "@tiptap/pm/model";
import { convertFileSrc, saveClipboardImage, savePastedImage } from "../bridge/commands";
import { messageOf } from "../bridge/messages";
import type { PastedImage } from "../bridge/types";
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
  const image = {
    type: "image",
    attrs: {
      src: convertFileSrc(stored.filePath),
      markdownSrc: stored.markdownPath,
      alt: altFromFileName(file.name),
      title: null,
    },
  };
  // A pasted picture is a block of its own unless it is pasted into an
  // empty line: a screenshot is not meant to run on in a sentence.
  const alone = target.editor.state.selection.$from.parent.content.size === 0;
  target.editor
    .chain()
    .focus()
    .insertContent(alone ? image : { type: "paragraph", content: [image] })
    .run();
  target.onError(null);
}

// Some engines (WebKitGTK among them) give the paste event no file for an
// image on the system clipboard. The editor then lets the engine paste into a
// hidden element and reads back HTML whose images point at `blob:` addresses
// that only live as long as the page. Such images are stored like any pasted
// file before the slice goes in, so no note ever refers to a blob address.
function blobImageSource(node: ProseMirrorNode): string | null {
  const src: unknown = node.type.name === "image" ? node.attrs.src : null;
  return typeof src === "string" && src.startsWith("blob:") ? src : null;
}

export function pastedBlobSources(slice: Slice): string[] {
  const sources = new Set<string>();
  slice.content.descendants((node) => {
    const src = blobImageSource(node);
    if (src) sources.add(src);
  });
  return [...sources];
}

// The one blob image of a slice that holds nothing else: what the engine
// pastes for an image on the system clipboard.
export function soleBlobSource(slice: Slice): string | null {
  let sole: string | null = null;
  let other = false;
  slice.content.descendants((node) => {
    if (other) return false;
    const src = blobImageSource(node);
    if (src) {
      if (sole !== null) other = true;
      sole = src;
    } else if (node.isLeaf && !(node.isText && node.text?.trim() === "")) {
      other = true;
    }
    return true;
  });
  return other ? null : sole;
}

function isPastedImage(value: unknown): value is PastedImage {
  const image = value as PastedImage | null;
  return typeof image?.filePath === "string" && typeof image.markdownPath === "string";
}

// The image stored by the native side straight from the system clipboard,
// which spares reading the engine's copy back; null when that fails (no
// clipboard, no image type the native side takes, a clipboard owner too slow
// to answer), and the engine's copy is stored instead.
async function storeClipboardImage(noteFilePath: string): Promise<PastedImage | null> {
  try {
    const image: unknown = await saveClipboardImage(noteFilePath);
    return isPastedImage(image) ? image : null;
  } catch {
    return null;
  }
}

async function storeBlobImage(src: string, noteFilePath: string): Promise<PastedImage> {
  // Read straight into bytes: going through a Blob first costs an extra copy
  // of the whole image in WebKit.
  const response = await fetch(src);
  const type = response.headers.get("Content-Type") ?? "";
  return savePastedImage(noteFilePath, new Uint8Array(await response.arrayBuffer()), type);
}

// The slice with each blob image pointing at its stored copy; images that
// could not be stored are left out.
function withStoredImages(fragment: Fragment, stored: Map<string, PastedImage | null>): Fragment {
  const nodes: ProseMirrorNode[] = [];
  fragment.forEach((node) => {
    const src = blobImageSource(node);
    if (src) {
      const image = stored.get(src);
      if (image) {
        const attrs = { ...node.attrs, src: convertFileSrc(image.filePath), markdownSrc: image.markdownPath };
        nodes.push(node.type.create(attrs, null, node.marks));
      }
      return;
    }
    nodes.push(node.copy(withStoredImages(node.content, stored)));
  });
  return Fragment.from(nodes);
}

export async function storePastedSlice(slice: Slice, target: PasteImageTarget): Promise<void> {
  const stored = new Map<string, PastedImage | null>();
  let failure: string | null = null;
  const sole = soleBlobSource(slice);
  const fromClipboard = sole ? await storeClipboardImage(target.noteFilePath) : null;
  if (sole && fromClipboard) stored.set(sole, fromClipboard);
  for (const src of pastedBlobSources(slice)) {
    if (stored.has(src)) continue;
    try {
      stored.set(src, await storeBlobImage(src, target.noteFilePath));
    } catch (error) {
      stored.set(src, null);
      failure ??= messageOf(error);
    }
  }
  target.onError(failure);
  if (!target.isCurrent() || target.editor.isDestroyed) return;
  const content = withStoredImages(slice.content, stored);
  if (content.size === 0) return;
  const { view } = target.editor;
  view.dispatch(view.state.tr.replaceSelection(new Slice(content, slice.openStart, slice.openEnd)).scrollIntoView());
  target.editor.commands.focus();
}
