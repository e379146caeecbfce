// kelpa's icons: line drawings on a 24 × 24 grid in the current text colour.
// They are decoration: every button that shows one carries its own text or
// label.
import type { ReactNode } from "react";

// "inline" icons follow the text they sit in (the sidebar, the dialogs);
// "header" icons are drawn at the header buttons' fixed size, with a lighter
// line.
export type IconScale = "inline" | "header";

export interface IconProps {
  className?: string;
  scale?: IconScale;
}

const SCALES: Record<IconScale, { size: string; strokeWidth: number }> = {
  inline: { size: "1em", strokeWidth: 1.7 },
  header: { size: "24", strokeWidth: 1.5 },
};

function Icon({ className, scale = "inline", children }: IconProps & { children: ReactNode }) {
  const { size, strokeWidth } = SCALES[scale];
  return (
    <svg
      className={className}
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

// The header's buttons.
export const ChevronLeftIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M14.5 6l-6 6 6 6" />
  </Icon>
);

export const ChevronRightIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M9.5 6l6 6-6 6" />
  </Icon>
);

export const CalendarCheckIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <rect x="4" y="5.5" width="16" height="14.5" rx="2" />
    <path d="M4 10h16M8.5 3.5v4M15.5 3.5v4M9 15l2 2 4-4" />
  </Icon>
);

export const NoteSheetIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M7 3.5h7l4 4v13H7a1 1 0 0 1-1-1v-15a1 1 0 0 1 1-1z" />
    <path d="M14 3.5v4h4M9 12h6M9 15.5h6" />
  </Icon>
);

export const DeleteNoteIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5.5M14 11v5.5" />
  </Icon>
);

// A box with an arrow leaving it: hand the note to another application.
export const OpenExternalIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M13.5 4.5h6v6M19.5 4.5l-8 8M17.5 13.5v5a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1v-11a1 1 0 0 1 1-1h5" />
  </Icon>
);

// An open folder: show the note's file in the file manager.
export const RevealInFolderIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <path d="M3.5 18.5v-12a1 1 0 0 1 1-1h4.6l2 2.2h8.4a1 1 0 0 1 1 1v9.8a1 1 0 0 1-1 1h-15a1 1 0 0 1-1-1z" />
    <path d="M12 11v5M9.8 13.5l2.2 2.5 2.2-2.5" />
  </Icon>
);

export const GearIcon = ({ className, scale = "header" }: IconProps) => (
  <Icon className={className} scale={scale}>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 3v2.5M12 18.5V21M3 12h2.5M18.5 12H21M5.6 5.6l1.8 1.8M16.6 16.6l1.8 1.8M5.6 18.4l1.8-1.8M16.6 7.4l1.8-1.8" />
  </Icon>
);

// The sidebar and its dialogs.
const PAGE = "M7 3.5h7l4.5 4.5v11.5a1 1 0 0 1-1 1h-10.5a1 1 0 0 1-1-1v-15a1 1 0 0 1 1-1z";
const PAGE_FOLD = "M14 3.5v4.5h4.5";
const FOLDER_BACK = "M3.5 18.5v-12a1 1 0 0 1 1-1h4.6l2 2.2h8.4a1 1 0 0 1 1 1v9.8";
const FOLDER_FRONT = "M3.5 18.5l2.2-7.6a1 1 0 0 1 1-.7h13.6a1 1 0 0 1 1 1.3l-2 6.6a1 1 0 0 1-1 .7h-14.8z";

export function ChevronIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d="M9.5 6l6 6-6 6" />
    </Icon>
  );
}

export function FolderIcon({ className, scale, isOpen }: IconProps & { isOpen: boolean }) {
  return (
    <Icon className={className} scale={scale}>
      <path d={FOLDER_BACK} opacity={isOpen ? 0.74 : 0.92} />
      <path d={FOLDER_FRONT} fill={isOpen ? "currentColor" : "none"} fillOpacity={isOpen ? 0.12 : undefined} />
    </Icon>
  );
}

export function NoteIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d={PAGE} />
      <path d={PAGE_FOLD} />
    </Icon>
  );
}

export function NewNoteIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d={PAGE} />
      <path d={PAGE_FOLD} />
      <path d="M12 11v6M9 14h6" />
    </Icon>
  );
}

export function NewFolderIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d="M3.5 18.5v-12a1 1 0 0 1 1-1h4.6l2 2.2h8.4a1 1 0 0 1 1 1v8.8a1 1 0 0 1-1 1h-15z" />
      <path d="M12 10.5v5.5M9.25 13.25h5.5" />
    </Icon>
  );
}

export function PlusIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d="M12 5v14M5 12h14" />
    </Icon>
  );
}

export function TrashIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d="M4.5 6.5h15M9.5 6.5v-2a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1v2" />
      <path d="M6.5 6.5l.8 12.1a1 1 0 0 0 1 .9h7.4a1 1 0 0 0 1-.9l.8-12.1" />
      <path d="M10 10v6.5M12 10v6.5M14 10v6.5" />
    </Icon>
  );
}

export function SearchIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <circle cx="10.5" cy="10.5" r="6" />
      <path d="M15 15l5 5" />
    </Icon>
  );
}

export function ClearIcon({ className, scale }: IconProps) {
  return (
    <Icon className={className} scale={scale}>
      <path d="M6.5 6.5l11 11M17.5 6.5l-11 11" />
    </Icon>
  );
}
