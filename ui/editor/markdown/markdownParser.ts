// The Markdown reader the editor's documents are built from: markdown-it as
// CommonMark with tables, strikethrough and raw HTML, taught to say where in
// the text each token came from, so that a note can be written back from
// its own text instead of from a fresh rendering.
//
// Every block token gets `meta.begin`, the offset in the source where the
// block's text starts on its first line (after the quote markers and list
// indentation of the blocks around it). Every inline token gets
// `meta.at`, its offset in the inline text it was read from.
import MarkdownIt from "markdown-it";

export interface Token {
  type: string;
  tag: string;
  nesting: number;
  level: number;
  map: [number, number] | null;
  markup: string;
  info: string;
  content: string;
  hidden: boolean;
  block: boolean;
  attrs: [string, string][] | null;
  children: Token[] | null;
  meta: TokenMeta | null;
  attrGet(name: string): string | null;
}

export interface TokenMeta {
  begin?: number;
  at?: number;
}

// The parts of markdown-it's block state this file reads.
interface BlockState {
  src: string;
  bMarks: number[];
  eMarks: number[];
  tShift: number[];
  sCount: number[];
  blkIndent: number;
  line: number;
  tokens: Token[];
  push(type: string, tag: string, nesting: number): Token;
  isEmpty(line: number): boolean;
}

type BlockRule = (state: BlockState, startLine: number, endLine: number, silent: boolean) => boolean;

interface InlineState {
  src: string;
  pos: number;
  posMax: number;
  pending: string;
  level: number;
  tokens: Token[];
  md: { options: { maxNesting: number } };
  push(type: string, tag: string, nesting: number): Token;
  pushPending(): Token;
  // Where the pending text began, and the last token push() made.
  pendingAt?: number;
  lastPushed?: Token;
}

type InlineRule = (state: InlineState, silent: boolean) => boolean;

interface Ruler<Rule> {
  __rules__: { name: string; fn: Rule; alt: string[] }[];
  getRules(chain: string): Rule[];
  before(name: string, newName: string, fn: Rule, options?: { alt: string[] }): void;
}

// A front matter block: a "---" line on the very first line, up to the next
// "---" or "..." line. Kept as written; never read as a rule and a heading.
function frontMatter(state: BlockState, startLine: number, endLine: number, silent: boolean): boolean {
  if (startLine !== 0 || state.blkIndent !== 0) return false;
  const lineText = (line: number) => state.src.slice(state.bMarks[line], state.eMarks[line]);
  if (!/^---[ \t]*$/.test(lineText(0))) return false;
  let line = 1;
  while (line < endLine && !/^(---|\.\.\.)[ \t]*$/.test(lineText(line))) line++;
  if (line >= endLine) return false;
  if (silent) return true;
  const token = state.push("front_matter", "", 0);
  token.map = [0, line + 1];
  token.content = state.src.slice(state.bMarks[0], state.eMarks[line]);
  state.line = line + 1;
  return true;
}

// Records where a block begins: the first token a block rule pushes is the
// block's own opening token.
function withBegin(rule: BlockRule): BlockRule {
  return (state, startLine, endLine, silent) => {
    const count = state.tokens.length;
    const begin = state.bMarks[startLine] + state.tShift[startLine];
    const found = rule(state, startLine, endLine, silent);
    if (found && !silent && state.tokens.length > count) {
      const token = state.tokens[count];
      token.meta = { ...(token.meta ?? {}), begin };
    }
    return found;
  };
}

// A reference definition leaves no token behind; this one keeps its lines in
// the document, shown and written as they are.
function keepingDefinitions(rule: BlockRule): BlockRule {
  return (state, startLine, endLine, silent) => {
    const found = rule(state, startLine, endLine, silent);
    if (found && !silent) {
      const token = state.push("reference_source", "", 0);
      token.map = [startLine, state.line];
    }
    return found;
  };
}

// List items are pushed by the list rule itself, after it has looked at the
// item's line; their line's offsets are still the list's at that moment.
function recordingItemBegins(StateBlock: new (...args: unknown[]) => BlockState) {
  return class extends StateBlock {
    push(type: string, tag: string, nesting: number): Token {
      const token = super.push(type, tag, nesting);
      if (type === "list_item_open") {
        let map: [number, number] | null = null;
        Object.defineProperty(token, "map", {
          get: () => map,
          set: (value: [number, number] | null) => {
            if (value && map === null) token.meta = { ...(token.meta ?? {}), begin: this.bMarks[value[0]] + this.tShift[value[0]] };
            map = value;
          },
          enumerable: true,
          configurable: true,
        });
      }
      return token;
    }
  };
}

// The inline state remembers where each token starts. Pending text is
// flushed as a token after the text it collects, so where it began is kept
// separately (the tokenize loop below sets it).
function recordingInlinePositions(StateInline: new (...args: unknown[]) => InlineState) {
  return class extends StateInline {
    pushPending(): Token {
      const token = super.pushPending();
      token.meta = { at: this.pendingAt ?? this.pos - token.content.length };
      return token;
    }

    push(type: string, tag: string, nesting: number): Token {
      if (this.pending) this.pushPending();
      const previous = this.lastPushed;
      const token = super.push(type, tag, nesting);
      let at = this.pos;
      // Emphasis and strikethrough push one text token per delimiter before
      // moving past the whole run.
      if (type === "text" && previous?.type === "text" && previous.meta?.at !== undefined && previous.meta.at >= at) {
        at = previous.meta.at + previous.content.length;
      }
      // An autolink's text is pushed while the position is still at its "<".
      if (type === "text" && previous?.type === "link_open" && previous.markup === "autolink" && previous.meta?.at === at) at++;
      token.meta = { at };
      this.lastPushed = token;
      return token;
    }
  };
}

// markdown-it's own loop, with one addition: where pending text begins.
function tokenizeRecordingPending(rules: () => InlineRule[]) {
  return function tokenize(state: InlineState) {
    const all = rules();
    const end = state.posMax;
    const maxNesting = state.md.options.maxNesting;
    while (state.pos < end) {
      const before = state.pos;
      const wasEmpty = state.pending === "";
      let ok = false;
      if (state.level < maxNesting) {
        for (const rule of all) {
          ok = rule(state, false);
          if (ok) {
            if (before >= state.pos) throw new Error("inline rule didn't increment state.pos");
            break;
          }
        }
      }
      if (!ok) state.pending += state.src[state.pos++];
      if (wasEmpty && state.pending !== "") state.pendingAt = before;
      if (ok && state.pos >= end) break;
    }
    if (state.pending) state.pushPending();
  };
}

// markdown-it joins neighbouring text tokens into the later one; this keeps
// the joined token's start where the first piece began.
function fragmentsJoinKeepingStart(state: { tokens: Token[] }): void {
  const tokens = state.tokens;
  let level = 0;
  let last = 0;
  for (let current = 0; current < tokens.length; current++) {
    const token = tokens[current];
    if (token.nesting < 0) level--;
    token.level = level;
    if (token.nesting > 0) level++;
    const next = tokens[current + 1];
    if (token.type === "text" && next?.type === "text") {
      // (An emptied delimiter adds nothing and says nothing of where.)
      if (token.content) next.meta = token.meta;
      next.content = token.content + next.content;
    } else {
      tokens[last++] = token;
    }
  }
  tokens.length = last;
}

export function createMarkdownParser(): MarkdownIt {
  const md = new MarkdownIt("default", { html: true, linkify: false, typographer: false });
  // Destinations are kept as written: markdown-it %-encodes them, which
  // would change a path or address at its first save.
  md.normalizeLink = (url: string) => url;
  md.normalizeLinkText = (text: string) => text;
  // Escapes and entities stay tokens of their own, so each keeps its source.
  md.core.ruler.disable("text_join");
  (md.inline.ruler2 as unknown as { at(name: string, fn: unknown): void }).at("fragments_join", fragmentsJoinKeepingStart);

  const block = md.block.ruler as unknown as Ruler<BlockRule>;
  block.before("table", "front_matter", frontMatter);
  for (const rule of block.__rules__) {
    const fn = rule.name === "reference" ? keepingDefinitions(rule.fn) : rule.fn;
    rule.fn = withBegin(fn);
  }
  // The ruler caches its chains; touching a rule's options rebuilds them.
  (md.block.ruler as unknown as { __cache__: unknown }).__cache__ = null;

  const blockParser = md.block as unknown as { State: new (...args: unknown[]) => BlockState };
  blockParser.State = recordingItemBegins(blockParser.State);
  const inlineParser = md.inline as unknown as {
    State: new (...args: unknown[]) => InlineState;
    ruler: Ruler<InlineRule>;
    tokenize(state: InlineState): void;
  };
  inlineParser.State = recordingInlinePositions(inlineParser.State);
  inlineParser.tokenize = tokenizeRecordingPending(() => inlineParser.ruler.getRules(""));
  return md;
}

let shared: MarkdownIt | null = null;

export function markdownParser(): MarkdownIt {
  return (shared ??= createMarkdownParser());
}
