// Drives every scene in every theme through a driver and writes the PNGs.
// A driver opens a fresh page per scene (`open(scene, theme)`) and offers
// wait, click, fill, hover, scroll, screenshot and close.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { SCENES, THEMES } from "./scenes.mjs";

export async function runScenes(driver, outDir) {
  await mkdir(outDir, { recursive: true });
  const failures = [];
  for (const theme of THEMES) {
    for (const scene of SCENES) {
      const file = join(outDir, `${scene.name}-${theme}.png`);
      const page = await driver.open(scene, theme);
      try {
        for (const [action, selector, text] of scene.steps) await page[action](selector, text);
        // Let fades and transitions settle before the picture.
        await new Promise((resolve) => setTimeout(resolve, 300));
        await page.screenshot(file);
        console.log(`wrote ${file}`);
      } catch (error) {
        failures.push(`${scene.name}-${theme}: ${String(error.message).split("\n")[0]}`);
        await page.screenshot(file).catch(() => {});
      } finally {
        await page.close();
      }
    }
  }
  return failures;
}
