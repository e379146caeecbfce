// The panel as a layer surface on sway 1.7 (headless, pixman): a
// StatusNotifierItem Activate, sent over the session bus as waybar's click
// sends it, to the panel's pixels on screen, median of 15, beside a plain
// GTK window (an ordinary Wayland toplevel, which sway tiles) shown by a
// signal in the same run. Target: under 50 ms. Both requests start a
// process (gdbus, kill), as a tray host's click costs no less. Only the map
// is timed: a layer surface is not in sway's tree, so nothing outside kelpa
// can see when it takes the keyboard; the end-to-end test shows it keeps it.
// Screens are read with grim on a few pixels, each read a process of its
// own, so the figures carry grim's granularity, printed beside them.
import { performance } from "node:perf_hooks";

import { SYSTEM_PYTHON, sleep, waitFor } from "../e2e/lib/desktop.mjs";
import { BAR_HEIGHT, SCREEN, startSway } from "../e2e/lib/sway.mjs";

const ROUNDS = 15;
// A point inside the panel (top right, below the bar) that the bare desktop
// and the plain window both paint differently from the page.
const PROBE = { x: SCREEN.width - 200, y: BAR_HEIGHT + 200 };

const PLAIN_WINDOW = `
import signal, sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk, GLib
window = Gtk.Window(title="plain")
window.set_default_size(412, 560)
area = Gtk.DrawingArea()
def draw(widget, cr):
    cr.set_source_rgb(0.9, 0.2, 0.6)
    cr.paint()
area.connect("draw", draw)
window.add(area)
area.show()
def flip(*_):
    if window.get_visible(): window.hide()
    else: window.show()
    return True
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, flip)
print("ready", flush=True)
Gtk.main()
`;

async function probe(sway) {
  const image = await sway.tool("grim", ["-g", `${PROBE.x},${PROBE.y} 1x1`, "-t", "ppm", "-"], { encoding: "buffer" });
  return image.subarray(image.length - 3).toString("hex");
}

// Times `request` to the probe pixel leaving `hiddenPixel`, then `undo`es it
// and waits for the pixel to come back.
async function timeRounds(sway, hiddenPixel, request, undo) {
  const times = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    await request();
    await waitFor(async () => (await probe(sway)) !== hiddenPixel, { interval: 0, what: "the window on screen" });
    times.push(performance.now() - start);
    await undo();
    await waitFor(async () => (await probe(sway)) === hiddenPixel, { interval: 0, what: "the window gone" });
    await sleep(150);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

async function kelpaItem(sway) {
  const answer = await sway.tool("gdbus", [
    "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
    "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
  ]);
  const item = /'([^'/]+)(\/[^']*)'/.exec(answer);
  return item ? { service: item[1], path: item[2] || "/StatusNotifierItem" } : null;
}

const sway = await startSway();
try {
  const bare = await probe(sway);
  sway.startKelpa();
  const item = await waitFor(() => kelpaItem(sway), { ms: 30000, what: "kelpa's icon registered with waybar" });
  const activate = () =>
    sway.tool("gdbus", [
      "call", "--session", "--dest", item.service, "--object-path", item.path,
      "--method", "org.kde.StatusNotifierItem.Activate", "0", "0",
    ]);
  // The first showing creates the surface and the page loads.
  await activate();
  await waitFor(async () => (await probe(sway)) !== bare, { ms: 20000, what: "the first panel" });
  await sleep(1000);
  await activate();
  await waitFor(async () => (await probe(sway)) === bare, { what: "the panel hidden" });

  const layerMs = await timeRounds(sway, bare, activate, activate);
  const reads = [];
  for (let round = 0; round < ROUNDS; round++) {
    const start = performance.now();
    await probe(sway);
    reads.push(performance.now() - start);
  }
  reads.sort((a, b) => a - b);
  const readMs = reads[Math.floor(reads.length / 2)];

  const plain = sway.start(SYSTEM_PYTHON, ["-c", PLAIN_WINDOW], { GDK_BACKEND: "wayland" });
  await waitFor(() => plain.output.out.includes("ready"), { ms: 20000, what: "the plain window's process" });
  const flip = () => sway.tool("kill", ["-USR1", String(plain.child.pid)]).catch(() => undefined);
  const plainMs = await timeRounds(sway, bare, flip, flip);

  console.log(
    `sway_sni_activate_to_layer_panel_mapped: median ${layerMs.toFixed(1)} ms (target < 50 ms); ` +
      `baseline plain Wayland window mapped ${plainMs.toFixed(1)} ms; ratio ${(layerMs / plainMs).toFixed(2)}; ` +
      `one screen read takes ${readMs.toFixed(1)} ms (the figures' granularity); ` +
      `focus not timed (a layer surface's focus is invisible outside kelpa)`,
  );
} finally {
  await sway.stop();
}
