import type { ReactNode } from "react";

// Line drawings on a 24 × 24 grid in the current text colour. They are
// decoration: every button that shows one carries its own text or label.
function Icon({ className, children }: { className?: string; children: ReactNode }) {
  return (
    <svg
      className={className}
      viewBox="0 0 24 24"
      width="1em"
      height="1em"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.7}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

interface IconProps {
  className?: string;
}

const PAGE = "M7 3.5h7l4.5 4.5v11.5a1 1 0 0 1-1 1h-10.5a1 1 0 0 1-1-1v-15a1 1 0 0 1 1-1z";
const PAGE_FOLD = "M14 3.5v4.5h4.5";
const FOLDER_BACK = "M3.5 18.5v-12a1 1 0 0 1 1-1h4.6l2 2.2h8.4a1 1 0 0 1 1 1v9.8";
const FOLDER_FRONT = "M3.5 18.5l2.2-7.6a1 1 0 0 1 1-.7h13.6a1 1 0 0 1 1 1.3l-2 6.6a1 1 0 0 1-1 .7h-14.8z";

export function ChevronIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d="M9.5 6l6 6-6 6" />
    </Icon>
  );
}

export function FolderIcon({ className, isOpen }: IconProps & { isOpen: boolean }) {
  return (
    <Icon className={className}>
      <path d={FOLDER_BACK} opacity={isOpen ? 0.74 : 0.92} />
      <path d={FOLDER_FRONT} fill={isOpen ? "currentColor" : "none"} fillOpacity={isOpen ? 0.12 : undefined} />
    </Icon>
  );
}

export function NoteIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d={PAGE} />
      <path d={PAGE_FOLD} />
    </Icon>
  );
}

export function NewNoteIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d={PAGE} />
      <path d={PAGE_FOLD} />
      <path d="M12 11v6M9 14h6" />
    </Icon>
  );
}

export function NewFolderIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d="M3.5 18.5v-12a1 1 0 0 1 1-1h4.6l2 2.2h8.4a1 1 0 0 1 1 1v8.8a1 1 0 0 1-1 1h-15z" />
      <path d="M12 10.5v5.5M9.25 13.25h5.5" />
    </Icon>
  );
}

export function PlusIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d="M12 5v14M5 12h14" />
    </Icon>
  );
}

export function TrashIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d="M4.5 6.5h15M9.5 6.5v-2a1 1 0 0 1 1-1h3a1 1 0 0 1 1 1v2" />
      <path d="M6.5 6.5l.8 12.1a1 1 0 0 0 1 .9h7.4a1 1 0 0 0 1-.9l.8-12.1" />
      <path d="M10 10v6.5M12 10v6.5M14 10v6.5" />
    </Icon>
  );
}

export function SearchIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <circle cx="10.5" cy="10.5" r="6" />
      <path d="M15 15l5 5" />
    </Icon>
  );
}

export function ClearIcon({ className }: IconProps) {
  return (
    <Icon className={className}>
      <path d="M6.5 6.5l11 11M17.5 6.5l-11 11" />
    </Icon>
  );
}
