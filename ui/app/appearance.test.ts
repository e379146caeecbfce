import { editorFontStack, effectiveTheme, systemColorScheme } from "./appearance";

test.each([
  ["SF Mono", '"SF Mono", var(--mono)'],
  ["JetBrains Mono", '"JetBrains Mono", var(--mono)'],
  ["Source Code Pro", '"Source Code Pro", var(--mono)'],
  ["Georgia", '"Georgia", var(--display)'],
  ["Iowan Old Style", '"Iowan Old Style", var(--display)'],
  ["Noto Serif", '"Noto Serif", var(--display)'],
  ["Serif Mono", '"Serif Mono", var(--mono)'],
  ["Avenir Next", '"Avenir Next", var(--sans)'],
  ["Courier New", '"Courier New", var(--mono)'],
  ["Noto Sans Mono", '"Noto Sans Mono", var(--mono)'],
  ["DejaVu Sans Mono", '"DejaVu Sans Mono", var(--mono)'],
  ["Noto Sans", '"Noto Sans", var(--sans)'],
  ["DejaVu Sans", '"DejaVu Sans", var(--sans)'],
  ["Microsoft Sans Serif", '"Microsoft Sans Serif", var(--sans)'],
  ["DejaVu Serif", '"DejaVu Serif", var(--display)'],
  ["Liberation Serif", '"Liberation Serif", var(--display)'],
  ["Times New Roman", '"Times New Roman", var(--display)'],
  ["Cantarell", '"Cantarell", var(--sans)'],
  ['My "Quoted" Font', '"My \\"Quoted\\" Font", var(--sans)'],
  ["Odd\\", '"Odd\\\\", var(--sans)'],
])("editorFontStack(%j)", (name, expected) => {
  expect(editorFontStack(name)).toBe(expected);
});

test.each([
  ["system", "dark", "dark"],
  ["system", "light", "light"],
  ["dark", "light", "dark"],
  ["light", "dark", "light"],
  ["sepia", "dark", "light"],
] as const)("effectiveTheme(%s, system %s) is %s", (theme, system, expected) => {
  expect(effectiveTheme(theme, system)).toBe(expected);
});

describe("systemColorScheme", () => {
  const original = window.matchMedia;
  afterEach(() => {
    window.matchMedia = original;
  });

  test.each([
    [true, "dark"],
    [false, "light"],
  ])("a media query match of %s gives %s", (matches, expected) => {
    window.matchMedia = ((query: string) => ({ matches: query === "(prefers-color-scheme: dark)" && matches })) as never;
    expect(systemColorScheme()).toBe(expected);
  });

  test("no media queries gives light", () => {
    window.matchMedia = undefined as never;
    expect(systemColorScheme()).toBe("light");
  });
});
