// A note of roughly `bytes` characters with the kinds of blocks people write.
export function sampleNote(bytes: number): string {
  const blocks: string[] = [];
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
