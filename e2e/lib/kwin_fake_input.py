"""Moves and clicks KWin's pointer, and types on its keyboard, for a test.

KWin on its virtual backend has no input devices. Its fake input interface
(org_kde_kwin_fake_input) is the one KDE Connect uses: once a client has
authenticated, its requests reach the seat as a real device's events do,
and the surface under the pointer hears the click. KWin offers the
interface only to clients it trusts, or to all with
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. Spoken on the Wayland socket directly,
so the tests need no client library for it.

Reads one command a line on standard input:
  move X Y      the pointer to (X, Y) in the compositor's coordinates
  click X Y     move there, then press and release the left button
  key CODE      press and release a key by its evdev code (1 is Escape)
and answers each with "done" once KWin has handled it (a wl_display.sync
round trip after the requests). Prints "ready" once authenticated.
"""
import struct
import sys

from virtual_pointer import Connection as WireConnection
from virtual_pointer import message, read_string, string, wayland_socket

BTN_LEFT = 0x110
PRESSED, RELEASED = 1, 0

# org_kde_kwin_fake_input requests
AUTHENTICATE, BUTTON, POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 0, 2, 9, 10


def fixed(value):
    return struct.pack("<i", int(round(value * 256)))


class Connection(WireConnection):
    """A connection that hands out object ids itself."""

    def __init__(self, path):
        super().__init__(path)
        self.next_id = 2

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    # Waits until the compositor has handled everything sent so far. The
    # wl_callback ids are never reused, so a late event cannot be mistaken.
    def round_trip(self, on_event=None):
        callback = self.new_id()
        self.send(message(1, 0, struct.pack("<I", callback)))  # wl_display.sync
        for object_id, opcode, payload in self.events():
            if object_id == 1 and opcode == 0:  # wl_display.error
                sys.exit("the compositor refused: " + payload.hex())
            if object_id == callback and opcode == 0:  # wl_callback.done
                return
            if on_event:
                on_event(object_id, opcode, payload)
        sys.exit("the compositor ended the connection")


def main():
    connection = Connection(wayland_socket())
    registry = connection.new_id()
    connection.send(message(1, 1, struct.pack("<I", registry)))  # wl_display.get_registry
    offered = {}

    def on_global(object_id, opcode, payload):
        if object_id == registry and opcode == 0:  # wl_registry.global
            (global_name,) = struct.unpack_from("<I", payload)
            interface, offset = read_string(payload, 4)
            (version,) = struct.unpack_from("<I", payload, offset)
            offered[interface] = (global_name, version)

    connection.round_trip(on_global)
    if "org_kde_kwin_fake_input" not in offered:
        sys.exit("KWin offers no fake input (is KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 set?)")
    global_name, version = offered["org_kde_kwin_fake_input"]
    if version < 4:
        sys.exit(f"KWin's fake input is version {version}; absolute motion and keys need 4")
    fake = connection.new_id()
    bind = struct.pack("<I", global_name) + string("org_kde_kwin_fake_input") + struct.pack("<II", 4, fake)
    connection.send(message(registry, 0, bind))
    connection.send(message(fake, AUTHENTICATE, string("kelpa tests") + string("clicks kelpa's tray icon")))
    connection.round_trip()
    print("ready", flush=True)

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] in ("move", "click"):
            x, y = float(words[1]), float(words[2])
            connection.send(message(fake, POINTER_MOTION_ABSOLUTE, fixed(x) + fixed(y)))
            if words[0] == "click":
                connection.send(message(fake, BUTTON, struct.pack("<II", BTN_LEFT, PRESSED)))
                connection.send(message(fake, BUTTON, struct.pack("<II", BTN_LEFT, RELEASED)))
        elif words[0] == "key":
            code = int(words[1])
            connection.send(message(fake, KEYBOARD_KEY, struct.pack("<II", code, PRESSED)))
            connection.send(message(fake, KEYBOARD_KEY, struct.pack("<II", code, RELEASED)))
        else:
            sys.exit(f"unknown command: {line.strip()}")
        connection.round_trip()
        print("done", flush=True)


if __name__ == "__main__":
    main()
