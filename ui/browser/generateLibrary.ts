import type { FolderSummary, NoteSummary } from "../bridge/types";

// A seeded generator, so every run searches the same library.
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

const WORDS = (
  "meeting notes plan budget review draft ideas travel recipe garden book list design " +
  "sprint retro client brief launch research reading journal weekly goals workout " +
  "project roadmap migration invoice taxes health doctor family birthday gift house " +
  "repair car insurance learning course talk slides summary outline question answer " +
  "bug report release checklist onboarding hiring interview feedback music movie"
).split(" ");

// Each area holds 9 topics, so 50 areas make 500 folders; 10,000 notes
// spread over the topics, with a few at the top of the library.
export function generateLibrary(noteCount = 10_000, areas = 50): { notes: NoteSummary[]; folders: FolderSummary[] } {
  const next = random(20260418);
  const pick = () => WORDS[Math.floor(next() * WORDS.length)];
  const folders: FolderSummary[] = [];
  const topics: string[] = [];
  for (let a = 0; a < areas; a++) {
    const area = `area-${a}-${pick()}`;
    folders.push({ id: area, name: area, relativePath: area, directory: "", updatedAtMs: 1 });
    for (let t = 0; t < 9; t++) {
      const name = `${pick()}-${t}`;
      const path = `${area}/${name}`;
      folders.push({ id: path, name, relativePath: path, directory: area, updatedAtMs: 1 });
      topics.push(path);
    }
  }
  const now = Date.now();
  const notes: NoteSummary[] = [];
  for (let i = 0; i < noteCount; i++) {
    const words = 2 + Math.floor(next() * 3);
    const title = Array.from({ length: words }, pick).join(" ") + ` ${i}`;
    const slug = title.replace(/ /g, "-");
    const directory = i % 100 === 0 ? "" : topics[Math.floor(next() * topics.length)];
    const relativePath = directory === "" ? `${slug}.md` : `${directory}/${slug}.md`;
    notes.push({
      id: relativePath.slice(0, -3),
      title: title[0].toUpperCase() + title.slice(1),
      filePath: `/home/bench/notebook/notes/${relativePath}`,
      relativePath,
      directory,
      updatedAtMs: now - Math.floor(next() * 90 * 24 * 3600 * 1000),
    });
  }
  return { notes, folders };
}
