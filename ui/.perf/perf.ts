import MarkdownIt from "markdown-it";
import { readMarkdown } from "../editor/markdown/markdownDocument";
import { editorSchema } from "../editor/markdown/editorSchema";
import { markdownParser } from "../editor/markdown/markdownParser";
import { sampleNote } from "../browser/sampleNote";
const schema = editorSchema();
const text = sampleNote(1000000);
const plain = new MarkdownIt();
for (let round = 0; round < 6; round++) {
  let t = performance.now(); plain.parse(text, {}); const a0 = performance.now() - t;
  t = performance.now(); plain.render(text); const a = performance.now() - t;
  t = performance.now(); markdownParser().parse(text, {}); const b = performance.now() - t;
  t = performance.now(); readMarkdown(schema, text); const c = performance.now() - t;
  console.log("plainparse", a0.toFixed(0), "render", a.toFixed(0), "myparse", b.toFixed(0), "read", c.toFixed(0));
}
