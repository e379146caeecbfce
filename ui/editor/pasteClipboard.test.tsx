// An image the engine pastes at a blob: address is stored by the native side
// straight from the system clipboard; the engine's copy is read back only
// when that fails.
import { act, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { Fragment, Slice } from "@tiptap/pm/model";
import { MarkdownEditor } from "./MarkdownEditor";
import { soleBlobSource } from "./pasteImage";
import { installLayoutStubs } from "../testing/domPolyfills";
import { installFakeKelpa, removeFakeKelpa, type FakeKelpa } from "../testing/fakeNotebook";

let fake: FakeKelpa;
const BLOB = "blob:kelpa://localhost/7d1c";
const STORED = { filePath: "/nb/notes/a.assets/pasted-1.png", markdownPath: "./a.assets/pasted-1.png" };

beforeAll(installLayoutStubs);
beforeEach(() => {
  fake = installFakeKelpa();
  // The engine's copy, read back on the fallback path.
  vi.stubGlobal("fetch", vi.fn(async () => new Response(new Uint8Array([137, 80, 78, 71]), {
    headers: { "Content-Type": "image/png" },
  })));
});
afterEach(() => {
  removeFakeKelpa();
  vi.unstubAllGlobals();
});

function editor(): Editor {
  const surface = document.querySelector(".tiptap-content") as (HTMLElement & { editor?: Editor }) | null;
  if (!surface?.editor) throw new Error("no editor on screen");
  return surface.editor;
}

function blobSlice(caption?: string): Slice {
  const { schema } = editor();
  const image = schema.nodes.image.create({ src: BLOB });
  const nodes = caption ? [schema.nodes.paragraph.create(null, schema.text(caption)), image] : [image];
  return new Slice(Fragment.from(nodes), 0, 0);
}

// What the engine hands the editor for an image on the system clipboard: no
// file in the event, a slice with the image at a blob: address.
function pasteSlice(slice: Slice) {
  const clipboardData = { items: [], files: [], types: ["text/html"] };
  const event = Object.assign(new Event("paste", { cancelable: true }), { clipboardData });
  const view = editor().view;
  view.someProp("handlePaste", (handle) => handle(view, event as unknown as ClipboardEvent, slice));
}

const settle = () => act(async () => new Promise((done) => setTimeout(done, 20)));

function mount(onError = vi.fn(), onChange = vi.fn()) {
  const props = { value: "text", isLoading: false, onChange, onError };
  const view = render(<MarkdownEditor {...props} documentKey="/nb/notes/a.md" noteFilePath="/nb/notes/a.md" />);
  return { view, props, onError, onChange };
}

function imageSources(): { src: string; markdownSrc: string }[] {
  const found: { src: string; markdownSrc: string }[] = [];
  editor().state.doc.descendants((node) => {
    if (node.type.name === "image") found.push({ src: node.attrs.src, markdownSrc: node.attrs.markdownSrc });
  });
  return found;
}

test("soleBlobSource finds the one blob image of a slice that holds nothing else", () => {
  mount();
  const { schema } = editor();
  const image = (src: string) => schema.nodes.image.create({ src });
  const paragraph = (...content: Parameters<typeof Fragment.from>[0][]) =>
    schema.nodes.paragraph.create(null, content.flatMap((c) => (c ? [c] : [])) as never);
  const cases: [string, Fragment, string | null][] = [
    ["a lone blob image", Fragment.from(image(BLOB)), BLOB],
    ["beside blank text", Fragment.from([paragraph(schema.text("  ")), image(BLOB)]), BLOB],
    ["beside words", Fragment.from([paragraph(schema.text("caption")), image(BLOB)]), null],
    ["two blob images", Fragment.from([image(BLOB), image(`${BLOB}2`)]), null],
    ["an image at an ordinary address", Fragment.from(image("https://example.com/a.png")), null],
    ["beside another image", Fragment.from([image(BLOB), image("./a.assets/b.png")]), null],
    ["no image", Fragment.from(paragraph(schema.text("words"))), null],
  ];
  for (const [name, content, sole] of cases) expect(soleBlobSource(new Slice(content, 0, 0)), name).toBe(sole);
});

test("a lone blob image is stored from the system clipboard, not read back from the engine", async () => {
  const { onError, onChange } = mount();
  fake.on("save_clipboard_image", () => STORED);
  await act(async () => pasteSlice(blobSlice()));
  await settle();
  expect(fake.callsOf("save_clipboard_image").map((c) => c.args)).toEqual([{ noteFilePath: "/nb/notes/a.md" }]);
  expect(fake.callsOf("save_pasted_image")).toHaveLength(0);
  expect(fetch).not.toHaveBeenCalled();
  expect(imageSources()).toEqual([{ src: fake.convertFileSrc(STORED.filePath), markdownSrc: STORED.markdownPath }]);
  const written = onChange.mock.lastCall?.[0];
  expect(typeof written === "function" ? written() : written).toContain("![](./a.assets/pasted-1.png)");
  expect(onError).toHaveBeenLastCalledWith(null);
});

test.each([
  ["fails", () => {
    throw "There is no image on the clipboard to paste.";
  }],
  ["answers no image record", () => null],
])("when the native clipboard %s, the engine's copy is stored instead", async (_name, answer) => {
  const { onError } = mount();
  fake.on("save_clipboard_image", answer);
  fake.on("save_pasted_image", () => STORED);
  await act(async () => pasteSlice(blobSlice()));
  await settle();
  expect(fake.callsOf("save_clipboard_image")).toHaveLength(1);
  expect(fetch).toHaveBeenCalledWith(BLOB);
  const [saved] = fake.callsOf("save_pasted_image");
  expect(saved.args).toMatchObject({ noteFilePath: "/nb/notes/a.md", mimeType: "image/png" });
  expect(Array.from(saved.bytes ?? [])).toEqual([137, 80, 78, 71]);
  expect(imageSources()).toEqual([{ src: fake.convertFileSrc(STORED.filePath), markdownSrc: STORED.markdownPath }]);
  // The first try's failure is not the user's concern: the paste worked.
  expect(onError).toHaveBeenLastCalledWith(null);
});

test("an image with words around it goes the engine's way, as before", async () => {
  mount();
  fake.on("save_pasted_image", () => STORED);
  await act(async () => pasteSlice(blobSlice("caption")));
  await settle();
  expect(fake.callsOf("save_clipboard_image")).toHaveLength(0);
  expect(fake.callsOf("save_pasted_image")).toHaveLength(1);
});

test("a clipboard image stored after the user moved to another note is not inserted there", async () => {
  const { view, props, onError, onChange } = mount();
  fake.hold("save_clipboard_image");
  fake.on("save_clipboard_image", () => STORED);
  await act(async () => pasteSlice(blobSlice()));
  view.rerender(<MarkdownEditor {...props} value="other" documentKey="/nb/notes/b.md" noteFilePath="/nb/notes/b.md" />);
  await act(async () => {
    fake.unhold("save_clipboard_image");
    fake.release("save_clipboard_image");
  });
  await settle();
  expect(fake.callsOf("save_clipboard_image").map((c) => c.args)).toEqual([{ noteFilePath: "/nb/notes/a.md" }]);
  expect(fake.callsOf("save_pasted_image")).toHaveLength(0);
  expect(imageSources()).toEqual([]);
  expect(onChange).not.toHaveBeenCalled();
  expect(onError).not.toHaveBeenCalled();
});
