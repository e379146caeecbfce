import { BUILT_IN_FONTS, fontOptionLabel, fontOptionsFor } from "./fontOptions";

const names = (installed: readonly string[] | null, current: string) =>
  fontOptionsFor(installed, current).map(fontOptionLabel);

test.each([
  ["no system list: the built-in names", null, "Noto Serif", [...BUILT_IN_FONTS]],
  [
    "no system list and an unknown choice: shown first, unmarked",
    null,
    "Fira Sans",
    ["Fira Sans", ...BUILT_IN_FONTS],
  ],
  [
    "built-in names the system lacks are dropped; its own families follow",
    ["Arial", "DejaVu Sans", "Noto Serif", "Arial"],
    "Noto Serif",
    ["Noto Serif", "DejaVu Sans", "Arial"],
  ],
  [
    "a system family spelled in another case counts as the built-in one",
    ["noto serif", "Cantarell"],
    "Noto Serif",
    ["Noto Serif", "Cantarell"],
  ],
  [
    "a chosen family the system lacks leads the list, marked",
    ["DejaVu Serif", "Arial"],
    "Palatino",
    ["Palatino (not installed)", "DejaVu Serif", "Arial"],
  ],
  [
    "a chosen family matched without regard to case is not repeated",
    ["DejaVu Serif", "Arial"],
    "arial",
    ["DejaVu Serif", "Arial"],
  ],
  ["an empty choice adds nothing", ["Arial"], "", ["Arial"]],
] as const)("%s", (_name, installed, current, expected) => {
  expect(names(installed, current)).toEqual(expected);
});
