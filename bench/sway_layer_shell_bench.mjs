// The panel as a layer surface on sway 1.7 (headless, pixman): from a
// StatusNotifierItem Activate, sent over the session bus as waybar's click
// sends it, to the panel's first frame handed to sway (mapped) and to the
// keyboard focus reaching it, median of 15, beside a plain GTK window (an
// ordinary Wayland toplevel, which sway tiles) shown by a signal in the same
// run. Target: under 50 ms.
//
// Both programs run with WAYLAND_DEBUG, which stamps every protocol message
// with the wall clock: "mapped" is the first commit of an attached buffer to
// the window's surface, "focused" the wl_keyboard.enter naming it. The seat
// has a virtual keyboard for the run, or no surface would ever be told it
// has the focus. The requests go from one long-running sender that stamps
// the moment it sends, on the same clock.
import { SYSTEM_PYTHON, sleep, waitFor } from "../e2e/lib/desktop.mjs";
import { startSway } from "../e2e/lib/sway.mjs";

const ROUNDS = 15;
const WRAP = 2 ** 32; // WAYLAND_DEBUG prints microseconds modulo 2^32

const PLAIN_WINDOW = `
import signal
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

// Reads requests from standard input and prints the moment each is sent:
// "activate SERVICE PATH" or "signal PID".
const SENDER = `
import os, signal, sys, time
import gi
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    stamp = (time.time_ns() // 1000) % ${WRAP}
    if words[0] == "activate":
        bus.call_sync(words[1], words[2], "org.kde.StatusNotifierItem", "Activate",
                      GLib.Variant("(ii)", (0, 0)), None, Gio.DBusCallFlags.NONE, 5000, None)
    else:
        os.kill(int(words[1]), signal.SIGUSR1)
    print("sent", stamp, flush=True)
`;

// Protocol messages after `from` (an offset into the log): [microseconds, text].
function messagesSince(log, from) {
  const found = [];
  for (const line of log.slice(from).split("\n")) {
    const match = /^\[\s*(\d+)\.(\d{3})\]\s+(.*)$/.exec(line);
    if (match) found.push([Number(match[1]) * 1000 + Number(match[2]), match[3]]);
  }
  return found;
}

const since = (start, stamp) => ((stamp - start + WRAP) % WRAP) / 1000;

// The surface of the window shown in `messages`, its first frame and its
// focus, in milliseconds after `start`; null until both have come.
function shownAfter(messages, start, surfaceOf) {
  let surface = null;
  let attached = false;
  let mapped = null;
  let focused = null;
  for (const [stamp, text] of messages) {
    const made = surfaceOf(text);
    if (made) {
      surface = made;
      attached = false;
      continue;
    }
    if (!surface) continue;
    if (text.startsWith(`-> wl_surface@${surface}.attach(wl_buffer@`)) attached = true;
    if (attached && mapped === null && text === `-> wl_surface@${surface}.commit()`) mapped = since(start, stamp);
    if (focused === null && new RegExp(`^wl_keyboard@\\d+\\.enter\\(\\d+, wl_surface@${surface},`).test(text)) {
      focused = since(start, stamp);
    }
  }
  return mapped !== null && focused !== null ? { mapped, focused } : null;
}

const kelpaSurface = (text) => /get_layer_surface\(new id zwlr_layer_surface_v1@\d+, wl_surface@(\d+), [^,]+, \d+, "kelpa"\)/.exec(text)?.[1];
const plainSurface = (text) => /xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\)/.exec(text)?.[1];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function kelpaItem(sway) {
  const answer = await sway.tool("gdbus", [
    "call", "--session", "--dest", "org.kde.StatusNotifierWatcher", "--object-path", "/StatusNotifierWatcher",
    "--method", "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
  ]);
  const item = /'([^'/]+)(\/[^']*)'/.exec(answer);
  return item ? { service: item[1], path: item[2] || "/StatusNotifierItem" } : null;
}

const sway = await startSway({ keyboard: true });
try {
  const sender = sway.start(SYSTEM_PYTHON, ["-c", SENDER], {}, { input: true });
  await waitFor(() => sender.output.out.includes("ready"), { ms: 20000, what: `the sender (${sender.output.err})` });
  let sentSoFar = 0;
  const send = async (request) => {
    sender.child.stdin.write(`${request}\n`);
    const stamps = await waitFor(
      () => {
        const all = [...sender.output.out.matchAll(/^sent (\d+)$/gm)];
        return all.length > sentSoFar ? all : null;
      },
      { interval: 1, what: `the sender to send ${request}` },
    );
    sentSoFar = stamps.length;
    return Number(stamps[stamps.length - 1][1]);
  };

  // Shows the window with `show` and hides it again, ROUNDS times: the
  // median times to its first frame and to its focus.
  async function timeRounds(process, surfaceOf, show, hide) {
    const mapped = [];
    const focused = [];
    for (let round = 0; round < ROUNDS; round++) {
      const from = process.output.err.length;
      const start = await send(show);
      const shown = await waitFor(() => shownAfter(messagesSince(process.output.err, from), start, surfaceOf), {
        ms: 10000,
        interval: 5,
        what: "the window mapped and focused",
      });
      mapped.push(shown.mapped);
      focused.push(shown.focused);
      await send(hide);
      await sleep(300);
    }
    return { mapped: median(mapped), focused: median(focused) };
  }

  const kelpa = sway.startKelpa(["--background"], { WAYLAND_DEBUG: "1" });
  const item = await waitFor(() => kelpaItem(sway), { ms: 30000, what: "kelpa's icon registered with waybar" });
  const activate = `activate ${item.service} ${item.path}`;
  // The first showing creates the surface and the page loads.
  await send(activate);
  await sleep(2000);
  await send(activate);
  await sleep(500);
  const panel = await timeRounds(kelpa, kelpaSurface, activate, activate);

  const plain = sway.start(SYSTEM_PYTHON, ["-c", PLAIN_WINDOW], { GDK_BACKEND: "wayland", WAYLAND_DEBUG: "1" });
  await waitFor(() => plain.output.out.includes("ready"), { ms: 20000, what: "the plain window's process" });
  const flip = `signal ${plain.child.pid}`;
  const window = await timeRounds(plain, plainSurface, flip, flip);

  console.log(
    `sway_sni_activate_to_layer_panel: mapped median ${panel.mapped.toFixed(1)} ms, focused median ${panel.focused.toFixed(1)} ms ` +
      `(target < 50 ms); baseline plain Wayland window mapped ${window.mapped.toFixed(1)} ms, focused ${window.focused.toFixed(1)} ms; ` +
      `ratio focused ${(panel.focused / window.focused).toFixed(2)}`,
  );
} finally {
  await sway.stop();
}
