// The editor in a real engine (Debian's Chromium, headless): typing, input
// rules, paste and the value/caret contract, which jsdom cannot exercise.
import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { openHarness } from "./editorHarness.mjs";

let session;
let page;

before(async () => {
  session = await openHarness();
  page = session.page;
});

after(async () => {
  await session?.close();
});

async function mountEditor(props = {}) {
  await page.evaluate((p) => window.harness.mountEditor(p), props);
  await page.waitForFunction(() => document.activeElement?.classList.contains("tiptap-content"));
}

const lastMarkdown = () => page.evaluate(() => window.harness.lastMarkdown());
const changeCount = () => page.evaluate(() => window.harness.changes.length);

beforeEach(async () => {
  await page.evaluate(() => {
    window.harness.fake.calls.length = 0;
    window.harness.fake.handlers.clear();
    window.harness.fake.held.length = 0;
    window.harness.fake.heldCommands.clear();
  });
});

test("typing reports the whole note as Markdown after each keystroke", async () => {
  await mountEditor({ value: "# Title\n\n- one" });
  assert.equal(await changeCount(), 0, "opening a note reports nothing");
  await page.keyboard.type("x");
  assert.equal(await lastMarkdown(), "# Title\n\n- onex");
  await page.keyboard.press("Enter");
  await page.keyboard.type("two");
  assert.equal(await lastMarkdown(), "# Title\n\n- onex\n- two");
});

test("typing [text](https address) links the text and swallows the syntax", async () => {
  await mountEditor({ value: "" });
  await page.keyboard.type("see [site](https://example.com/a)");
  assert.equal(await lastMarkdown(), "see [site](https://example.com/a)");
  const link = await page.evaluate(() => {
    const a = document.querySelector(".tiptap-content a");
    return a && { text: a.textContent, href: a.getAttribute("href"), cls: a.className, rel: a.rel, target: a.target };
  });
  assert.deepEqual(link, {
    text: "site",
    href: "https://example.com/a",
    cls: "tiptap-link",
    rel: "noopener noreferrer nofollow",
    target: "_blank",
  });
  await page.keyboard.type(" after");
  assert.equal(await lastMarkdown(), "see [site](https://example.com/a) after", "typing after the link is not linked");
});

test("an ftp address in link syntax stays plain text", async () => {
  await mountEditor({ value: "" });
  await page.keyboard.type("[site](ftp://example.com)");
  assert.equal(await page.evaluate(() => document.querySelectorAll(".tiptap-content a").length), 0);
  assert.equal(await page.evaluate(() => document.querySelector(".tiptap-content").textContent), "[site](ftp://example.com)");
});

test("a click on a task's checkbox ticks it, and typing goes on where the caret was", async () => {
  await mountEditor({ value: "- [ ] call\n- [ ] send" });
  await page.click(".tiptap-content li:first-child input[type=checkbox]");
  assert.equal(await lastMarkdown(), "- [x] call\n- [ ] send");
  assert.deepEqual(
    await page.evaluate(() => [...document.querySelectorAll(".tiptap-content input[type=checkbox]")].map((box) => box.checked)),
    [true, false],
  );
  await page.keyboard.type("!");
  assert.equal(await lastMarkdown(), "- [x] call\n- [ ] send!");
});

test("typing ![alt](path) inserts an image that keeps its written path", async () => {
  await mountEditor({ value: "", noteFilePath: "/nb/notes/a.md", documentKey: "/nb/notes/a.md" });
  await page.keyboard.type("![cat](cat.png)");
  const image = await page.evaluate(() => {
    const img = document.querySelector(".tiptap-content img.tiptap-image");
    return img && { src: img.getAttribute("src"), written: img.getAttribute("data-markdown-src"), alt: img.alt };
  });
  assert.deepEqual(image, { src: "kelpa-asset://localhost/nb/notes/cat.png", written: "cat.png", alt: "cat" });
  // The typed paragraph stays (empty) before the image block.
  assert.equal((await lastMarkdown()).trim(), "![cat](cat.png)");
});

test("a note's image shows from its display address and is written back unchanged after an edit", async () => {
  await mountEditor({ value: '![shot](./a.assets/p.png "Shot")\n\ntext', noteFilePath: "/nb/notes/a.md" });
  assert.equal(
    await page.evaluate(() => document.querySelector(".tiptap-content img.tiptap-image").getAttribute("src")),
    "kelpa-asset://localhost/nb/notes/a.assets/p.png",
  );
  await page.keyboard.type("!");
  assert.equal(await lastMarkdown(), '![shot](./a.assets/p.png "Shot")\n\ntext!');
});

test("an image held in the Markdown as a data address is kept", async () => {
  await mountEditor({ value: "![dot](data:image/png;base64,iVBORw0KGgo=)\n\ntext" });
  assert.equal(await page.evaluate(() => document.querySelectorAll(".tiptap-content img.tiptap-image").length), 1);
  await page.keyboard.type("!");
  assert.equal(await lastMarkdown(), "![dot](data:image/png;base64,iVBORw0KGgo=)\n\ntext!");
});

test("underlined typing is saved without the underline", async () => {
  await mountEditor({ value: "" });
  await page.keyboard.press("Control+U");
  await page.keyboard.type("under");
  assert.equal(await page.evaluate(() => document.querySelectorAll(".tiptap-content u").length), 1);
  assert.equal(await lastMarkdown(), "under");
});

// Pastes a clipboard holding `text` and, when given, an image file.
async function paste({ text, imageName }) {
  await page.evaluate(
    ({ text, imageName }) => {
      const data = new DataTransfer();
      if (text) data.setData("text/plain", text);
      if (imageName) data.items.add(new File([new Uint8Array([137, 80, 78, 71, 1, 2])], imageName, { type: "image/png" }));
      const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
      document.querySelector(".tiptap-content").dispatchEvent(event);
    },
    { text, imageName },
  );
}

test("a clipboard with text and an image pastes only the image, stored beside the note", async () => {
  await mountEditor({ value: "before", noteFilePath: "/nb/notes/a.md", documentKey: "/nb/notes/a.md" });
  await page.evaluate(() =>
    window.harness.fake.on("save_pasted_image", () => ({
      filePath: "/nb/notes/a.assets/pasted-1.png",
      markdownPath: "./a.assets/pasted-1.png",
    })),
  );
  await paste({ text: "IGNORED TEXT", imageName: "Screen Shot.png" });
  await page.waitForFunction(() => document.querySelector(".tiptap-content img.tiptap-image"));
  const call = await page.evaluate(() => window.harness.fake.callsOf("save_pasted_image")[0]);
  assert.deepEqual(call.args, { noteFilePath: "/nb/notes/a.md", mimeType: "image/png", bytesLength: 6 });
  assert.deepEqual(Object.values(call.bytes), [137, 80, 78, 71, 1, 2]);
  assert.equal(await lastMarkdown(), "before\n\n![Screen Shot](./a.assets/pasted-1.png)");
  assert.deepEqual(await page.evaluate(() => window.harness.errors), [null]);
  assert.ok(!(await page.evaluate(() => document.querySelector(".tiptap-content").textContent.includes("IGNORED"))));
});

test("a failed image save reports its message and inserts nothing", async () => {
  await mountEditor({ value: "keep" });
  await page.evaluate(() =>
    window.harness.fake.on("save_pasted_image", () => {
      throw "Couldn't save the pasted image: Permission denied (os error 13)";
    }),
  );
  await paste({ imageName: "a.png" });
  await page.waitForFunction(() => window.harness.errors.length > 0);
  assert.deepEqual(await page.evaluate(() => window.harness.errors), [
    "Couldn't save the pasted image: Permission denied (os error 13)",
  ]);
  assert.equal(await changeCount(), 0);
});

test("an image pasted into a note that is no longer on show is not inserted into the next one", async () => {
  await mountEditor({ value: "first note", noteFilePath: "/nb/notes/a.md", documentKey: "/nb/notes/a.md" });
  await page.evaluate(() =>
    window.harness.fake
      .on("save_pasted_image", () => ({ filePath: "/nb/notes/a.assets/p.png", markdownPath: "./a.assets/p.png" }))
      .hold("save_pasted_image"),
  );
  await paste({ imageName: "p.png" });
  await page.evaluate(() =>
    window.harness.setEditorProps({ value: "second note", noteFilePath: "/nb/notes/b.md", documentKey: "/nb/notes/b.md" }),
  );
  await page.waitForFunction(() => document.querySelector(".tiptap-content").textContent === "second note");
  await page.evaluate(() => window.harness.fake.release("save_pasted_image"));
  await new Promise((resolve) => setTimeout(resolve, 100));
  assert.equal(await page.evaluate(() => document.querySelectorAll(".tiptap-content img.tiptap-image").length), 0);
  assert.equal(await changeCount(), 0);
});

// Pastes HTML whose image lives at a blob: address, as engines that hand the
// paste event no image file produce it from the system clipboard.
async function pasteBlobImage(htmlAround) {
  await page.evaluate((htmlAround) => {
    const url = URL.createObjectURL(new Blob([new Uint8Array([137, 80, 78, 71, 9])], { type: "image/png" }));
    const data = new DataTransfer();
    data.setData("text/html", htmlAround.replace("IMAGE", `<img src="${url}">`));
    const event = new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true });
    document.querySelector(".tiptap-content").dispatchEvent(event);
  }, htmlAround);
}

test("an image pasted at a blob: address is stored beside the note and never written as that address", async () => {
  await mountEditor({ value: "before", noteFilePath: "/nb/notes/a.md", documentKey: "/nb/notes/a.md" });
  await page.evaluate(() =>
    window.harness.fake.on("save_pasted_image", () => ({
      filePath: "/nb/notes/a.assets/pasted-2.png",
      markdownPath: "./a.assets/pasted-2.png",
    })),
  );
  await pasteBlobImage("<p>caption</p>IMAGE");
  await page.waitForFunction(() => window.harness.changes.length > 0);
  const call = await page.evaluate(() => window.harness.fake.callsOf("save_pasted_image")[0]);
  assert.deepEqual(call.args, { noteFilePath: "/nb/notes/a.md", mimeType: "image/png", bytesLength: 5 });
  assert.deepEqual(Object.values(call.bytes), [137, 80, 78, 71, 9]);
  assert.equal(await lastMarkdown(), "beforecaption\n\n![](./a.assets/pasted-2.png)");
  assert.deepEqual(await page.evaluate(() => window.harness.errors), [null]);
});

test("a blob: image that cannot be stored is left out, the rest of the paste goes in", async () => {
  await mountEditor({ value: "" });
  await page.evaluate(() =>
    window.harness.fake.on("save_pasted_image", () => {
      throw "Couldn't save the pasted image: No space left on device (os error 28)";
    }),
  );
  await pasteBlobImage("<p>words</p>IMAGE");
  await page.waitForFunction(() => window.harness.errors.length > 0);
  assert.deepEqual(await page.evaluate(() => window.harness.errors), [
    "Couldn't save the pasted image: No space left on device (os error 28)",
  ]);
  assert.equal(await lastMarkdown(), "words");
  assert.equal(await page.evaluate(() => document.querySelectorAll(".tiptap-content img.tiptap-image").length), 0);
});

test("a value equal to the editor's own Markdown keeps the caret and the undo history", async () => {
  await mountEditor({ value: "abc" });
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.type("X");
  const own = await lastMarkdown();
  assert.equal(own, "abXc");
  await page.evaluate((value) => window.harness.setEditorProps({ value }), own);
  await page.keyboard.type("Y");
  assert.equal(await lastMarkdown(), "abXYc", "the caret stayed where it was");
  await page.keyboard.press("Control+Z");
  assert.equal(await page.evaluate(() => document.querySelector(".tiptap-content").textContent), "abc");
});

test("a different value replaces the content without reporting it", async () => {
  await mountEditor({ value: "old" });
  await page.evaluate(() => window.harness.setEditorProps({ value: "new **text**" }));
  await page.waitForFunction(() => document.querySelector(".tiptap-content strong"));
  assert.equal(await changeCount(), 0);
  await page.keyboard.press("Control+Z");
  assert.equal(
    await page.evaluate(() => document.querySelector(".tiptap-content").textContent),
    "new text",
    "undo does not bring back the replaced text",
  );
});

test("while loading the editor is read-only and dimmed; afterwards the caret is at the end", async () => {
  await mountEditor({ value: "" });
  await page.evaluate(() => window.harness.setEditorProps({ isLoading: true, value: "loaded text" }));
  await page.waitForFunction(() => document.querySelector(".tiptap-content").getAttribute("contenteditable") === "false");
  assert.ok(await page.evaluate(() => document.querySelector(".tiptap-editor-host").classList.contains("is-loading")));
  await page.keyboard.type("zz");
  assert.equal(await changeCount(), 0);
  await page.evaluate(() => window.harness.setEditorProps({ isLoading: false }));
  await page.waitForFunction(() => document.activeElement?.classList.contains("tiptap-content"));
  await page.keyboard.type("!");
  assert.equal(await lastMarkdown(), "loaded text!");
});

test("the placeholder shows in an empty editable note only", async () => {
  await mountEditor({ value: "" });
  const placeholder = () =>
    page.evaluate(() => document.querySelector(".tiptap-content p.is-editor-empty")?.getAttribute("data-placeholder") ?? null);
  assert.equal(await placeholder(), "Start writing…");
  await page.evaluate(() => window.harness.setEditorProps({ isLoading: true }));
  await page.waitForFunction(() => !document.querySelector(".tiptap-content p.is-editor-empty"));
});

test("text typed after an autolink at the end of the note is plain text after it", async () => {
  await mountEditor({ value: "Lead\n\nSee the page and <https://example.org/a*b*c>\n" });
  await page.keyboard.press("Control+End");
  await page.keyboard.type("Z");
  assert.equal(await lastMarkdown(), "Lead\n\nSee the page and <https://example.org/a*b*c>Z\n");
});

test("an address typed with a space after it becomes an autolink, and the words after it stay outside", async () => {
  await mountEditor({ value: "Lead\n" });
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" https://k.example/a_b more");
  assert.equal(await lastMarkdown(), "Lead <https://k.example/a_b> more\n");
});

test("a letter typed before an underscore run changes that run's markers only", async () => {
  await mountEditor({ value: "Papers such as _New York Times_, _The Guardian_ or _Atlassian_.\n" });
  // From the end of the line (where the caret starts), back over the words
  // after "such as ".
  for (let i = 0; i < "New York Times, The Guardian or Atlassian.".length; i++) await page.keyboard.press("ArrowLeft");
  await page.keyboard.type("Z");
  assert.equal(await lastMarkdown(), "Papers such as Z*New York Times*, _The Guardian_ or _Atlassian_.\n");
});

test("no page errors were thrown", () => {
  assert.deepEqual(session.pageErrors.map(String), []);
});
