// Pasted images on the real app: an image on the X clipboard pasted with
// Ctrl+V lands beside the note and shows; renaming the note moves it along
// and rewrites the reference; deleting the note removes both.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { newJourney, onScreen, run, waitFor } from "../lib/journey.mjs";

const SHOWN_IMAGE = `const img = document.querySelector('.tiptap-content img.tiptap-image');
  return img && img.complete ? { width: img.naturalWidth, height: img.naturalHeight, src: img.getAttribute('src') } : null;`;

// The images in an assets folder as the user sees them: an image is written
// under a hidden name first and renamed when whole.
const storedIn = (journey, folder) => (journey.list(folder) ?? []).filter((name) => !name.startsWith("."));

describe("pasted images", () => {
  let journey;
  let imageName;

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write("notes/trip.md", "Trip notes\n");
    await journey.openNotebook();
    await journey.clickLabel("Notes");
    await journey.click(".lib-note-title", "Trip");
    await journey.waitForText(".header-title", "Trip");
    await journey.waitForEditor();
  });
  after(() => journey?.close());

  test(
    "an image pasted from the clipboard is stored under <stem>.assets/ and shown",
    onScreen(
      () => journey,
      async () => {
        const png = join(journey.dir, "red.png");
        await run("convert", ["-size", "40x30", "xc:red", png]);
        const clipboard = journey.spawnOnDesktop("xclip", ["-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png]);
        await waitFor(
          async () => (await run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env: journey.desktop.env }).catch(() => "")).includes("image/png"),
          { what: "the image on the clipboard" },
        );

        await waitFor(() => journey.editorHasFocus(), { what: "the caret in the note" });
        await journey.key("ctrl+End");
        await journey.key("ctrl+v");
        await waitFor(() => storedIn(journey, "notes/trip.assets").length === 1, { what: "the stored image" });
        [imageName] = storedIn(journey, "notes/trip.assets");
        assert.match(imageName, /^pasted-\d+\.png$/);
        assert.deepEqual(readFileSync(journey.path("notes/trip.assets", imageName)), readFileSync(png));
        const shown = await waitFor(() => journey.js(SHOWN_IMAGE), { what: "the image in the editor" });
        assert.deepEqual({ width: shown.width, height: shown.height }, { width: 40, height: 30 });
        await waitFor(() => journey.read("notes/trip.md").then((text) => text.includes(`](./trip.assets/${imageName})`)), {
          what: "the reference in the note",
        });
        assert.equal(await journey.errorLine(), null);
        clipboard.kill("SIGTERM");
      },
    ),
  );

  test(
    "renaming the note moves its image folder and rewrites the reference",
    onScreen(
      () => journey,
      async () => {
        const box = await journey.js(`const r = document.querySelector('.header-title').getBoundingClientRect();
          return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
        await journey.clickAt(box.x, box.y, { double: true });
        await waitFor(() => journey.js(`return document.activeElement?.getAttribute('aria-label') === 'Rename note';`), {
          what: "the rename field with the focus",
        });
        await journey.typeKeys("Road Trip");
        await journey.key("Return");
        await journey.waitForText(".header-title", "Road Trip");
        await waitFor(() => existsSync(journey.path("notes/road-trip.md")), { what: "the renamed note" });
        assert.deepEqual(journey.list("notes"), ["road-trip.assets", "road-trip.md"]);
        assert.deepEqual(storedIn(journey, "notes/road-trip.assets"), [imageName]);
        const text = await journey.read("notes/road-trip.md");
        assert.ok(text.includes(`](./road-trip.assets/${imageName})`), text);
        assert.ok(!text.includes("](./trip.assets/"), text);
        await journey.waitForEditor();
        const shown = await waitFor(() => journey.js(SHOWN_IMAGE), { what: "the image after the rename" });
        assert.equal(shown.width, 40);
      },
    ),
  );

  test(
    "deleting the note removes it and its images",
    onScreen(
      () => journey,
      async () => {
        await journey.clickLabel("Delete note");
        await journey.click(".composer-modal-delete .danger-button", "Delete note");
        await journey.waitForText(".header-title", "Notes");
        await waitFor(() => journey.list("notes")?.length === 0, { what: "the note and its images gone" });
      },
    ),
  );
});

// The clipboard's own bytes reach the disk: a JPEG stays the JPEG it was,
// where the engine's copy of it would be a PNG it encoded itself.
describe("a pasted clipboard image taken natively", () => {
  let journey;

  before(async () => {
    journey = await newJourney();
    await journey.start();
    await journey.write("notes/shot.md", "Shot\n");
    await journey.openNotebook();
    await journey.clickLabel("Notes");
    await journey.click(".lib-note-title", "Shot");
    await journey.waitForText(".header-title", "Shot");
    await journey.waitForEditor();
  });
  after(() => journey?.close());

  test(
    "a JPEG on the clipboard is stored byte for byte as a .jpg",
    onScreen(
      () => journey,
      async () => {
        const jpeg = join(journey.dir, "blue.jpg");
        await run("convert", ["-size", "32x24", "xc:blue", jpeg]);
        const clipboard = journey.spawnOnDesktop("xclip", ["-quiet", "-selection", "clipboard", "-t", "image/jpeg", "-i", jpeg]);
        try {
          await waitFor(
            async () => (await run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env: journey.desktop.env }).catch(() => "")).includes("image/jpeg"),
            { what: "the image on the clipboard" },
          );
          await waitFor(() => journey.editorHasFocus(), { what: "the caret in the note" });
          await journey.key("ctrl+End");
          await journey.key("ctrl+v");
          await waitFor(() => storedIn(journey, "notes/shot.assets").length === 1, { what: "the stored image" });
          const [name] = storedIn(journey, "notes/shot.assets");
          assert.match(name, /^pasted-\d+\.jpg$/);
          assert.deepEqual(readFileSync(journey.path("notes/shot.assets", name)), readFileSync(jpeg));
          const shown = await waitFor(() => journey.js(SHOWN_IMAGE), { what: "the image in the editor" });
          assert.deepEqual({ width: shown.width, height: shown.height }, { width: 32, height: 24 });
          await waitFor(() => journey.read("notes/shot.md").then((text) => text.includes(`](./shot.assets/${name})`)), {
            what: "the reference in the note",
          });
          assert.equal(await journey.errorLine(), null);
        } finally {
          clipboard.kill("SIGTERM");
        }
      },
    ),
  );

  test(
    "a large image pasted twice is stored whole both times",
    onScreen(
      () => journey,
      async () => {
        // Large enough to cross the X server in pieces.
        const png = join(journey.dir, "noise.png");
        await run("convert", ["-size", "600x600", "xc:", "+noise", "Random", png]);
        const clipboard = journey.spawnOnDesktop("xclip", ["-quiet", "-selection", "clipboard", "-t", "image/png", "-i", png]);
        try {
          await waitFor(
            async () => (await run("xclip", ["-selection", "clipboard", "-t", "TARGETS", "-o"], { env: journey.desktop.env }).catch(() => "")).includes("image/png"),
            { what: "the image on the clipboard" },
          );
          const before = storedIn(journey, "notes/shot.assets").length;
          for (const count of [before + 1, before + 2]) {
            await journey.key("ctrl+End");
            await journey.key("ctrl+v");
            await waitFor(() => storedIn(journey, "notes/shot.assets").length === count, { what: `image ${count}` });
          }
          const pasted = storedIn(journey, "notes/shot.assets").filter((name) => name.endsWith(".png"));
          assert.equal(pasted.length, 2);
          for (const name of pasted) assert.deepEqual(readFileSync(journey.path("notes/shot.assets", name)), readFileSync(png));
          assert.equal(await journey.errorLine(), null);
        } finally {
          clipboard.kill("SIGTERM");
        }
      },
    ),
  );
});
