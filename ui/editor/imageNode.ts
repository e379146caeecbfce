// The image node keeps two addresses: `markdownSrc`, the path exactly as the
// note's Markdown writes it, and `src`, the address the web view loads. Only
// the written path ever goes back into the file.
import { nodeInputRule } from "@tiptap/core";
import Image, { type ImageOptions } from "@tiptap/extension-image";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";

// The slice of the Markdown writer's state this node uses.
interface MarkdownSerializerState {
  write(text: string): void;
}

// Same pattern as the base image node: alt, path, and a title without spaces.
export const IMAGE_INPUT_PATTERN = /(?:^|\s)(!\[(.+|:?)]\((\S+)(?:(?:\s+)["'](\S+)["'])?\))$/;

export interface MarkdownImageOptions extends ImageOptions {
  // Turns a path written in the note into the address the web view loads.
  resolveSrc: (path: string) => string;
}

// A path goes into the Markdown as it stands, unless it would end the image
// early: a space or a bracket (a folder named "My notes", say) would leave
// the text an image no reader can find, so such a path is written between
// angle brackets, the form Markdown keeps for destinations with spaces.
function imageDestination(path: string): string {
  if (!/[\s<>]/.test(path) && parenthesesBalance(path)) return path;
  return `<${path.replace(/[\\<>]/g, "\\$&")}>`;
}

function parenthesesBalance(path: string): boolean {
  let depth = 0;
  for (const character of path) {
    if (character === "(") depth++;
    else if (character === ")" && --depth < 0) return false;
  }
  return depth === 0;
}

export function imageMarkdown(attrs: Record<string, unknown>): string {
  const alt = (attrs.alt as string | null) ?? "";
  const path = imageDestination((attrs.markdownSrc as string | null) || (attrs.src as string | null) || "");
  const title = (attrs.title as string | null) ?? "";
  return title ? `![${alt}](${path} "${title}")` : `![${alt}](${path})`;
}

// markdown-it %-encodes every destination it reads ("café.png" becomes
// "caf%C3%A9.png"), so the path the note holds would change at the next save
// and no longer match its file or its asset folder. Images are read with the
// destination as written; links keep the parser's own handling.
type InlineRule = (state: { md: MarkdownIt }, silent: boolean) => boolean;
interface MarkdownIt {
  normalizeLink(url: string): string;
  inline: { ruler: { __rules__: { name: string; fn: InlineRule }[]; at(name: string, fn: InlineRule): void } };
}

function readImagePathsAsWritten(md: MarkdownIt): void {
  const image = md.inline.ruler.__rules__.find((rule) => rule.name === "image")?.fn;
  if (!image) return;
  md.inline.ruler.at("image", (state, silent) => {
    const normalizeLink = state.md.normalizeLink;
    state.md.normalizeLink = (url) => url;
    try {
      return image(state, silent);
    } finally {
      state.md.normalizeLink = normalizeLink;
    }
  });
}

export const MarkdownImage = Image.extend<MarkdownImageOptions>({
  // Images sit where the text puts them; dragging one around would only
  // move its Markdown line.
  draggable: false,

  addOptions() {
    return {
      ...this.parent!(),
      inline: true,
      allowBase64: false,
      HTMLAttributes: { class: "tiptap-image", draggable: "false", loading: "lazy" },
      resolveSrc: (path: string) => path,
    };
  },

  // Pasted HTML may not bring data: images, but an image the note's own
  // Markdown holds is always taken in; dropping it would delete it from the
  // file at the next save.
  parseHTML() {
    return [{ tag: 'img[src]:not([src^="data:"])' }, { tag: "img[src][data-markdown-src]" }];
  },

  addAttributes() {
    return {
      ...this.parent?.(),
      markdownSrc: {
        default: null,
        parseHTML: (element: HTMLElement) => element.getAttribute("data-markdown-src"),
        renderHTML: (attributes: Record<string, unknown>) =>
          attributes.markdownSrc ? { "data-markdown-src": attributes.markdownSrc } : {},
      },
    };
  },

  addInputRules() {
    return [
      nodeInputRule({
        find: IMAGE_INPUT_PATTERN,
        type: this.type,
        getAttributes: (match) => {
          const [, , alt, path, title] = match;
          return { src: this.options.resolveSrc(path), markdownSrc: path, alt, title: title ?? null };
        },
      }),
    ];
  },

  addStorage() {
    return {
      markdown: {
        serialize(state: MarkdownSerializerState, node: ProseMirrorNode) {
          state.write(imageMarkdown(node.attrs));
        },
        parse: {
          setup: readImagePathsAsWritten,
          // Every image markdown-it produced carries the path as written;
          // remember it and point the element at the loadable address.
          updateDOM(this: { options: MarkdownImageOptions }, element: HTMLElement) {
            element.querySelectorAll("img").forEach((img) => {
              const path = img.getAttribute("src") ?? "";
              img.setAttribute("data-markdown-src", path);
              img.setAttribute("src", this.options.resolveSrc(path));
            });
          },
        },
      },
    };
  },
});
