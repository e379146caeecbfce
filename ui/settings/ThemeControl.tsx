import type { Theme } from "../shared/settings";

const THEME_OPTIONS: ReadonlyArray<{ label: string; value: Theme }> = [
  { label: "System", value: "system" },
  { label: "Light", value: "light" },
  { label: "Dark", value: "dark" },
];

export function ThemeControl({ theme, onSelect }: { theme: string; onSelect: (theme: Theme) => void }) {
  return (
    <div className="segmented-control" role="group" aria-label="Colour theme">
      {THEME_OPTIONS.map((option) => {
        const isActive = option.value === theme;
        return (
          <button
            key={option.value}
            type="button"
            className={isActive ? "is-active" : undefined}
            aria-pressed={isActive}
            onClick={() => onSelect(option.value)}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
