// The families offered in the editor-font drop-down.

export const BUILT_IN_FONTS: readonly string[] = [
  "Iowan Old Style",
  "Avenir Next",
  "SF Mono",
  "Helvetica Neue",
  "Menlo",
  "Georgia",
  "Times New Roman",
  "Verdana",
  "Courier New",
];

// Built-in names keep their places at the top; a system family repeating one of
// them, or repeating itself, is dropped so no option appears twice.
export function mergeFontOptions(systemFonts: readonly string[]): string[] {
  return [...new Set([...BUILT_IN_FONTS, ...systemFonts])];
}
