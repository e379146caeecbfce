import { useCallback, useEffect, useRef } from "react";
import { openFolderDialog, setPanelAutoHide } from "../../bridge/commands";

export const FOLDER_DIALOG_TITLE = "Choose your kelpa notebook folder";

// Lets the user pick the notebook folder in the native dialog. The panel would
// hide itself as soon as the dialog takes the focus, so auto-hide is switched
// off around the dialog and switched on again whatever happens. Each step waits
// for the one before it; a second request while the dialog is up is ignored.
export async function chooseNotebookFolder(
  currentPath: string | null,
  onChosen: (path: string) => void,
): Promise<void> {
  try {
    await setPanelAutoHide(false);
    const chosen = await openFolderDialog({
      directory: true,
      multiple: false,
      title: FOLDER_DIALOG_TITLE,
      ...(currentPath ? { defaultPath: currentPath } : {}),
    });
    if (chosen) onChosen(chosen);
  } catch {
    // A failed request or dialog ends the choice quietly; the page stays as it was.
  } finally {
    await setPanelAutoHide(true).catch(() => {});
  }
}

export function useNotebookFolderChoice(currentPath: string | null, onChosen: (path: string) => void) {
  const isChoosingRef = useRef(false);
  const latestRef = useRef({ currentPath, onChosen });
  useEffect(() => {
    latestRef.current = { currentPath, onChosen };
  });

  return useCallback(async () => {
    if (isChoosingRef.current) return;
    isChoosingRef.current = true;
    try {
      const { currentPath: path } = latestRef.current;
      await chooseNotebookFolder(path, (chosen) => latestRef.current.onChosen(chosen));
    } finally {
      isChoosingRef.current = false;
    }
  }, []);
}
