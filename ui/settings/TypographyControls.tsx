import { fontOptionLabel } from "./fontOptions";
import { useFontOptions } from "./useFontOptions";

export interface TypographyControlsProps {
  fontFamily: string;
  fontSize: number;
  lineHeight: number;
  onFontFamily: (fontFamily: string) => void;
  onFontSize: (fontSize: number) => void;
  onLineHeight: (lineHeight: number) => void;
}

export function TypographyControls(props: TypographyControlsProps) {
  const fontOptions = useFontOptions(props.fontFamily);
  return (
    <>
      <div className="settings-subsection-group">
        <label className="settings-sublabel" htmlFor="font-family">
          Editor font
        </label>
        <div className="font-select-wrap">
          <select
            className="font-select"
            id="font-family"
            value={props.fontFamily}
            onChange={(event) => props.onFontFamily(event.target.value)}
          >
            {fontOptions.map((option) => (
              <option key={option.family} value={option.family}>
                {fontOptionLabel(option)}
              </option>
            ))}
          </select>
          <svg className="font-select-chevron" viewBox="0 0 24 24" aria-hidden="true">
            <path d="M6 9l6 6 6-6" fill="none" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </div>
      </div>
      <div className="settings-subsection-group">
        <div className="range-row">
          <label className="settings-sublabel" htmlFor="font-size">
            Font size
          </label>
          <span className="settings-value-pill">{`${props.fontSize}px`}</span>
        </div>
        <input
          className="settings-range"
          type="range"
          id="font-size"
          min={13}
          max={24}
          step={1}
          value={props.fontSize}
          onChange={(event) => props.onFontSize(Number(event.target.value))}
        />
      </div>
      <div className="settings-subsection-group">
        <div className="range-row">
          <label className="settings-sublabel" htmlFor="line-height">
            Line height
          </label>
          <span className="settings-value-pill">{Number(props.lineHeight).toFixed(2)}</span>
        </div>
        <input
          className="settings-range"
          type="range"
          id="line-height"
          min={1.3}
          max={2}
          step={0.05}
          value={props.lineHeight}
          onChange={(event) => props.onLineHeight(Number(event.target.value))}
        />
      </div>
    </>
  );
}
