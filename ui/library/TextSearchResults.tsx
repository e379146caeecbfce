// "In notes": the notes and days whose text holds the searched words, each
// with its folder (a day with its date) and a line around the first
// matches, the words marked.
import type { ReactNode } from "react";
import type { LibrarySearchHit, SearchSnippet } from "../bridge/types";
import { formatFullDate } from "../shared/dates";

export interface TextSearchResultsProps {
  hits: LibrarySearchHit[];
  onSelectHit: (hit: LibrarySearchHit) => void;
}

export function snippetParts(snippet: SearchSnippet): ReactNode[] {
  const parts: ReactNode[] = [];
  let at = 0;
  snippet.matches.forEach((range, index) => {
    const start = Math.max(at, Math.min(range.start, snippet.text.length));
    const end = Math.max(start, Math.min(range.end, snippet.text.length));
    if (start > at) parts.push(snippet.text.slice(at, start));
    if (end > start) parts.push(<mark key={index}>{snippet.text.slice(start, end)}</mark>);
    at = end;
  });
  if (at < snippet.text.length) parts.push(snippet.text.slice(at));
  return parts;
}

export function TextSearchResults({ hits, onSelectHit }: TextSearchResultsProps) {
  if (hits.length === 0) return null;
  return (
    <section className="lib-text-results" aria-label="In notes">
      <h2 className="lib-text-results-label">In notes</h2>
      <ul className="lib-text-results-list">
        {hits.map((hit) => {
          const snippet = hit.snippets[0];
          const isDay = hit.kind === "daily";
          return (
            <li key={`${hit.kind ?? "library"}:${hit.note.id}`}>
              <button type="button" className="lib-text-hit" onClick={() => onSelectHit(hit)}>
                <span className="lib-text-hit-head">
                  <span className="lib-text-hit-title">{isDay ? formatFullDate(hit.note.id) : hit.note.title}</span>
                  {!isDay && hit.note.directory && <span className="lib-text-hit-folder">{hit.note.directory}</span>}
                </span>
                {snippet && <span className="lib-text-hit-snippet">{snippetParts(snippet)}</span>}
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
