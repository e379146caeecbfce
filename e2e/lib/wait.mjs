// Waiting helpers shared by the end-to-end tests, the benchmarks and the
// screenshot scripts.

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `check` until it answers something truthy, or fails after `ms`;
// the failure names `what`, and what `state()` answers then (the file on
// disk, say) when it is given. The cap is generous by default: a condition
// that holds returns at once, and a loaded machine (a build beside the
// tests) can take seconds to draw a page or map a window.
export async function waitFor(check, { ms = 30000, interval = 25, what = "condition", state } = {}) {
  const deadline = Date.now() + ms;
  let last;
  while (Date.now() < deadline) {
    last = await check();
    if (last) return last;
    await sleep(interval);
  }
  const found = state ? `; found: ${JSON.stringify(await state())}` : "";
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})${found}`);
}
