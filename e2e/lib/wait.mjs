// Waiting helpers shared by the end-to-end tests, the benchmarks and the
// screenshot scripts.

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `check` until it answers something truthy, or fails after `ms`.
export async function waitFor(check, { ms = 10000, interval = 25, what = "condition" } = {}) {
  const deadline = Date.now() + ms;
  let last;
  while (Date.now() < deadline) {
    last = await check();
    if (last) return last;
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}
