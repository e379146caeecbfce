// The page's one rule for turning failures into text, and small text helpers.

// A native command rejects with an Error carrying the user-facing message, or
// with the plain message string; either way the text is shown unchanged.
export function messageOf(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

export function pluralize(count: number, singular: string, plural = `${singular}s`): string {
  return `${count} ${count === 1 ? singular : plural}`;
}

const PARSE_FAILURE_WORDS = ["unrecognized", "invalid accelerator", "invalid shortcut"];
// The X11 grab answers "Unable to register hotkey: <key>" when another
// program, or the desktop itself, holds the combination.
const TAKEN_FAILURE_WORDS = ["already", "taken", "in use", "failed to register", "unable to register hotkey"];

export function describeShortcutError(failure: unknown, accelerator: string): string {
  const text = messageOf(failure);
  const lower = text.toLowerCase();
  if (PARSE_FAILURE_WORDS.some((word) => lower.includes(word))) {
    return `kelpa couldn't parse "${accelerator}". Try letters, numbers, arrows, space, or function keys.`;
  }
  if (TAKEN_FAILURE_WORDS.some((word) => lower.includes(word))) {
    return "That shortcut is already taken by your desktop or another app. Try a different combo.";
  }
  return text === "" ? "Could not register that shortcut." : text;
}
