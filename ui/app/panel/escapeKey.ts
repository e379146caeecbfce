import { useEffect, useRef } from "react";
import { hideMainWindow } from "../../bridge/commands";

// What the window-level Escape can close, in the order it tries them.
export interface EscapeTargets {
  isRenaming: boolean;
  isDeleting: boolean;
  isComposerOpen: boolean;
  closeComposer: () => void;
  isNoteDeleteOpen: boolean;
  cancelNoteDelete: () => void;
  isFolderDeleteOpen: boolean;
  cancelFolderDelete: () => void;
  // Steps back through the history; false when it is empty.
  goBack: () => boolean;
}

// A plain Escape that no element has claimed peels off the topmost layer: a
// sheet, then a dialog, then one step of history, and finally hides the panel.
// While a title is being renamed or a delete runs, Escape belongs to them.
export function handleEscapeKey(event: KeyboardEvent, targets: EscapeTargets): void {
  if (event.key !== "Escape" || isClaimedByAnElement(event)) return;
  if (event.metaKey || event.ctrlKey || event.altKey || event.shiftKey) return;
  if (targets.isRenaming || targets.isDeleting) return;
  event.preventDefault();

  if (targets.isComposerOpen) targets.closeComposer();
  else if (targets.isNoteDeleteOpen) targets.cancelNoteDelete();
  else if (targets.isFolderDeleteOpen) targets.cancelFolderDelete();
  else if (!targets.goBack()) hideMainWindow().catch(() => {});
}

// ProseMirror cancels the default action of every Escape typed in the editor,
// to keep the engine's own editing behaviour out, yet binds nothing to the
// key. Such a press is still the panel's, or Escape could never hide a panel
// whose note has the focus.
function isClaimedByAnElement(event: KeyboardEvent): boolean {
  if (!event.defaultPrevented) return false;
  const target = event.target;
  return !(target instanceof Element && target.closest(".ProseMirror") !== null);
}

// Listens on the window in the bubbling phase, after the elements had their
// turn, and always acts on the newest state.
export function useEscapeKey(targets: EscapeTargets): void {
  const targetsRef = useRef(targets);
  useEffect(() => {
    targetsRef.current = targets;
  });

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => handleEscapeKey(event, targetsRef.current);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
