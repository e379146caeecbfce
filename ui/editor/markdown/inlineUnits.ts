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
