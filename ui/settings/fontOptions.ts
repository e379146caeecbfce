// The families offered in the editor-font drop-down.

// Families Debian ships (fonts-noto-core, fonts-noto-mono, fonts-dejavu-core,
// fonts-cantarell): serif, sans and mono, each in two or more makes.
export const BUILT_IN_FONTS: readonly string[] = [
  "Noto Serif",
  "Noto Sans",
  "Noto Sans Mono",
  "DejaVu Serif",
  "DejaVu Sans",
  "DejaVu Sans Mono",
  "Cantarell",
];

export interface FontOption {
  family: string;
  // The family is chosen but this system does not have it: the editor shows
  // a fallback of the same kind.
  isMissing: boolean;
}

const folded = (name: string) => name.toLocaleLowerCase();

// The options for a chosen `current` family. With the system's list
// (`installed`), built-in names it lacks are dropped and its own families
// follow; without one (null: unknown) the built-in names stay. A chosen family
// that is not among the options leads the list, so the drop-down still shows
// it, marked when the system is known to lack it.
export function fontOptionsFor(installed: readonly string[] | null, current: string): FontOption[] {
  let families: string[];
  if (installed === null) {
    families = [...BUILT_IN_FONTS];
  } else {
    const present = new Set(installed.map(folded));
    const builtIns = BUILT_IN_FONTS.filter((name) => present.has(folded(name)));
    const builtInKeys = new Set(builtIns.map(folded));
    families = [...new Set([...builtIns, ...installed.filter((name) => !builtInKeys.has(folded(name)))])];
  }
  const options = families.map((family) => ({ family, isMissing: false }));
  const currentKey = folded(current);
  if (current !== "" && !families.some((family) => folded(family) === currentKey)) {
    options.unshift({ family: current, isMissing: installed !== null });
  }
  return options;
}

export function fontOptionLabel(option: FontOption): string {
  return option.isMissing ? `${option.family} (not installed)` : option.family;
}
