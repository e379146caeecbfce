import { EditorState } from "@tiptap/pm/state";
import { readMarkdown } from "./markdown/markdownDocument";
import { editorSchema } from "./markdown/editorSchema";
test("probe", () => {
  const text = "components, e.g.\n>  if (linux_version_code < LINUX_VERSION(2,5,41))\n>     /* blah blah blah */\nA startup call to `set_linux_version` may also be necessary.\n\nnext\n";
  const md = readMarkdown(editorSchema(), text);
  console.log(JSON.stringify(md.doc.toJSON()).slice(0, 900));
  let at = -1;
  md.doc.descendants((n, pos) => { if (n.isText && n.text!.startsWith("/*")) at = pos; return at < 0; });
  console.log(JSON.stringify(md.write(EditorState.create({ doc: md.doc }).tr.insertText("x", at).doc)));
});
