import { altFromFileName, resolveImageSrc } from "./imagePaths";
import { installFakeKelpa, removeFakeKelpa } from "../testing/fakeNotebook";

beforeEach(() => {
  installFakeKelpa();
});
afterEach(removeFakeKelpa);

const asset = (path: string) => `kelpa-asset://localhost${encodeURI(path)}`;

test.each([
  ["./a.assets/p.png", asset("/nb/notes/a.assets/p.png")],
  ["a.assets/p.png", asset("/nb/notes/a.assets/p.png")],
  ["../daily/x.png", asset("/nb/daily/x.png")],
  ["/img/x.png", asset("/nb/notes/img/x.png")],
  ["../../../../x.png", asset("/x.png")],
  ["img//./x.png", asset("/nb/notes/img/x.png")],
  ["café.png", asset("/nb/notes/café.png")],
  ["my%20shot.png", asset("/nb/notes/my shot.png")],
  ["caf%C3%A9.png", asset("/nb/notes/café.png")],
  ["100%.png", asset("/nb/notes/100%.png")],
  ["a%2Fb.png", asset("/nb/notes/a%2Fb.png")],
  ["https://example.com/x.png", "https://example.com/x.png"],
  ["HTTPS://example.com/x.png", "HTTPS://example.com/x.png"],
  ["mailto:someone@example.com", "mailto:someone@example.com"],
  ["data:image/png;base64,AAAA", "data:image/png;base64,AAAA"],
  ["//cdn/x.png", "//cdn/x.png"],
  ["#top", "#top"],
  ["", ""],
])("with the note /nb/notes/a.md, %j resolves to %j", (path, expected) => {
  expect(resolveImageSrc("/nb/notes/a.md", path)).toBe(expected);
});

test.each([
  ["C:\\nb\\notes\\a.md", "p.png", asset("/C:/nb/notes/p.png")],
  ["a.md", "p.png", asset("/a.md/p.png")],
  ["/a.md", "../p.png", asset("/p.png")],
])("note %j with %j resolves to %j", (note, path, expected) => {
  expect(resolveImageSrc(note, path)).toBe(expected);
});

test("a missing path stays missing", () => {
  expect(resolveImageSrc("/nb/a.md", undefined)).toBe("");
  expect(resolveImageSrc("/nb/a.md", null)).toBe("");
});

test.each([
  ["Screen Shot.png", "Screen Shot"],
  ["a.b.png", "a.b"],
  [".png", "image"],
  ["", "image"],
  [undefined, "image"],
  ["noext", "noext"],
])("a pasted file named %j gets the alt text %j", (name, expected) => {
  expect(altFromFileName(name)).toBe(expected);
});
