import { useRef, type MouseEvent } from "react";

// Handlers for a dimmed backdrop that closes its sheet on a click outside
// the sheet. A press that starts inside the sheet (selecting text in a field,
// say) and is released over the backdrop is not a click outside.
export function useBackdropClose(onClose: () => void) {
  const pressedOnBackdrop = useRef(false);
  return {
    onMouseDown: (event: MouseEvent) => {
      pressedOnBackdrop.current = event.target === event.currentTarget;
    },
    onClick: (event: MouseEvent) => {
      const isOutside = pressedOnBackdrop.current && event.target === event.currentTarget;
      pressedOnBackdrop.current = false;
      if (isOutside) onClose();
    },
  };
}
