// Where each position of a paragraph's or heading's content came from in
// its inline text: a range per character (and per inline node), in the
// same order the document builder made them. The syntax around them
// (emphasis markers, link brackets and destinations) lies between ranges.
import type { Token } from "./markdownParser";

export interface Unit {
  from: number;
  to: number;
}

// Null when the tokens do not line up with the text (the caller then
// writes the block afresh).
export function inlineUnits(tokens: Token[], content: string, skip: number): Unit[] | null {
  const units: Unit[] = [];
  const nextAt = (index: number) => {
    for (let i = index + 1; i < tokens.length; i++) {
      const at = tokens[i].meta?.at;
      if (at !== undefined) return at;
    }
    return content.length;
  };
  const add = (unit: Unit) => {
    if (skip > 0) skip--;
    else units.push(unit);
  };
  const verbatim = (at: number, text: string): boolean => {
    if (content.slice(at, at + text.length) !== text) return false;
    for (let i = 0; i < text.length; i++) add({ from: at + i, to: at + i + 1 });
    return true;
  };
  for (let index = 0; index < tokens.length; index++) {
    const token = tokens[index];
    const at = token.meta?.at;
    switch (token.type) {
      case "text":
      case "html_inline":
        if (!token.content) break;
        if (at === undefined || !verbatim(at, token.content)) return null;
        break;
      case "text_special": {
        if (at === undefined) return null;
        if (token.markup.length === token.content.length) {
          if (content.slice(at, at + token.markup.length) !== token.markup) return null;
          for (let i = 0; i < token.content.length; i++) add({ from: at + i, to: at + i + 1 });
        } else {
          for (let i = 0; i < token.content.length; i++) add({ from: at, to: at + token.markup.length });
        }
        break;
      }
      case "softbreak":
        if (at === undefined) return null;
        add({ from: at, to: at + 1 });
        break;
      case "hardbreak": {
        if (at === undefined) return null;
        const newline = content.indexOf("\n", at);
        add({ from: at, to: newline < 0 ? at + 1 : newline + 1 });
        break;
      }
      case "code_inline": {
        if (at === undefined) return null;
        const inner = at + token.markup.length;
        const end = nextAt(index);
        if (!token.content) break;
        if (content.slice(inner, inner + token.content.length) === token.content) verbatim(inner, token.content);
        else if (content.slice(inner + 1, inner + 1 + token.content.length) === token.content) verbatim(inner + 1, token.content);
        else for (let i = 0; i < token.content.length; i++) add({ from: at, to: end });
        break;
      }
      case "image": {
        if (at === undefined) return null;
        const start = content.lastIndexOf("![", at);
        add({ from: start < 0 ? at : start, to: nextAt(index) });
        break;
      }
      default:
        if (token.nesting === 0 && token.content) {
          if (at === undefined || !verbatim(at, token.content)) return null;
        }
    }
  }
  return units;
}

// The syntax around runs of an inline text that an edit may have to change
// without touching what it encloses: each emphasis or strikethrough run's
// opening and closing delimiters, and each link's label (the text between
// "[" and "]"), for a reference link to keep its reference when its text
// changes.
export interface Delimited {
  open: Unit;
  close: Unit;
  // kelpa's own marker for the run ("*", "**", "~~").
  marker: string;
}

export interface LinkLabel {
  // The link's text, between "[" and "]".
  from: number;
  to: number;
  // A reference link's label as written (its text for a collapsed or
  // shortcut one), its form, and what it points to; null for other links.
  reference: { label: string; form: "full" | "collapsed" | "shortcut"; href: string; title: string | null } | null;
}

export interface InlineSyntax {
  delimited: Delimited[];
  links: LinkLabel[];
}

const MARKERS: Record<string, string> = { em: "*", strong: "**", s: "~~" };

export function inlineSyntax(tokens: Token[], content: string): InlineSyntax {
  const delimited: Delimited[] = [];
  const links: LinkLabel[] = [];
  const opens: (Unit | null)[] = [];
  const linkOpens: (Token | null)[] = [];
  // Where a delimiter token's markup is in the text: markdown-it keeps a
  // strong run's opening token on its second character.
  const place = (token: Token, opening: boolean): Unit | null => {
    const at = token.meta?.at;
    const length = token.markup.length;
    if (at === undefined || length === 0) return null;
    for (const start of opening ? [at - length + 1, at] : [at, at - length + 1]) {
      if (start >= 0 && content.slice(start, start + length) === token.markup) return { from: start, to: start + length };
    }
    return null;
  };
  for (const token of tokens) {
    const kind = token.type.replace(/_(open|close)$/, "");
    if (kind in MARKERS && token.nesting === 1) opens.push(place(token, true));
    else if (kind in MARKERS && token.nesting === -1) {
      const open = opens.pop() ?? null;
      const close = place(token, false);
      if (open && close) delimited.push({ open, close, marker: MARKERS[kind] });
    } else if (token.type === "link_open") {
      linkOpens.push(token.markup === "autolink" ? null : token);
    } else if (token.type === "link_close") {
      const open = linkOpens.pop() ?? null;
      const from = open?.meta?.at;
      const to = token.meta?.at;
      if (open && from !== undefined && to !== undefined && content[from - 1] === "[" && content[to] === "]") {
        links.push({ from, to, reference: referenceOf(open, content, from, to) });
      }
    }
  }
  return { delimited, links };
}

function referenceOf(open: Token, content: string, from: number, to: number): LinkLabel["reference"] {
  const after = to + 1;
  if (content[after] === "(") return null;
  let label = content.slice(from, to);
  let form: "full" | "collapsed" | "shortcut" = content.startsWith("[]", after) ? "collapsed" : "shortcut";
  if (content[after] === "[" && content[after + 1] !== "]") {
    const close = content.indexOf("]", after);
    if (close < 0) return null;
    label = content.slice(after + 1, close);
    form = "full";
  }
  return { label, form, href: open.attrGet("href") ?? "", title: open.attrGet("title") };
}
