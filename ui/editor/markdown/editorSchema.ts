// The editor's schema without an editor: for reading and writing notes
// where no editor is mounted (tests, tools).
import { getSchema } from "@tiptap/core";
import type { Schema } from "@tiptap/pm/model";
import { editorExtensions } from "../extensions";

let schema: Schema | null = null;

export function editorSchema(): Schema {
  return (schema ??= getSchema(editorExtensions((path) => path)));
}
