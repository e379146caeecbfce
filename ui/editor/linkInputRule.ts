// Typing "[text](address)" links the text. Only web and mail addresses
// qualify, so the rule can never produce a script or file link.
import { InputRule } from "@tiptap/core";
import type { MarkType } from "@tiptap/pm/model";

export const LINK_INPUT_PATTERN = /(?:^|\s)\[([^\]]+)]\((https?:\/\/[^\s)]+|mailto:[^\s)]+)\)$/;

export function markdownLinkInputRule(type: MarkType): InputRule {
  return new InputRule({
    find: LINK_INPUT_PATTERN,
    handler: ({ state, range, match }) => {
      const [whole, text, href] = match;
      const bracket = range.from + whole.indexOf("[");
      const textEnd = bracket + 1 + text.length;
      const { tr } = state;
      // The typed ")" is swallowed by the rule; the "](address" before the
      // caret and the "[" go, leaving only the linked text.
      tr.delete(textEnd, range.to);
      tr.delete(bracket, bracket + 1);
      tr.addMark(bracket, bracket + text.length, type.create({ href }));
      tr.removeStoredMark(type);
    },
  });
}
