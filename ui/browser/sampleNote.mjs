// A note of roughly `bytes` characters with the kinds of blocks people write:
// the page harnesses' notes, and the notes the benchmarks on the real app
// write to disk.
export function sampleNote(bytes) {
  const blocks = [];
  let size = 0;
  let i = 0;
  while (size < bytes) {
    const block = [
      `## Section ${i}`,
      `Some **bold** words, some *italic* ones, a [link](https://example.com/${i}) and \`code ${i}\` in a paragraph that runs on for a while to look like prose.`,
      `- item ${i} one\n- item ${i} two\n  - nested ${i}`,
      `- [ ] task ${i}\n- [x] done ${i}`,
      `> a quoted line ${i}`,
      "```\nconst x = " + i + ";\n```",
    ][i % 6];
    blocks.push(block);
    size += block.length + 2;
    i++;
  }
  return blocks.join("\n\n");
}
