"""Gives a headless wlroots compositor a pointer, and holds it until killed.

A headless sway has no input devices, so its seat offers no pointer and no
client ever hears a click, not even the ones sway's own `seat cursor`
commands make. A virtual pointer (zwlr_virtual_pointer_v1) is a device like
any other: while it exists the seat has a pointer, and `swaymsg seat -
cursor press button1` reaches the surface under the cursor. Spoken on the
Wayland socket directly, so the tests need no client library for it.
Prints "ready" once the pointer exists.
"""
import os
import socket
import struct
import sys


def message(object_id, opcode, payload=b""):
    return struct.pack("<II", object_id, ((8 + len(payload)) << 16) | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def read_string(payload, offset):
    (length,) = struct.unpack_from("<I", payload, offset)
    text = payload[offset + 4 : offset + 4 + length - 1].decode()
    return text, offset + 4 + length + (-length % 4)


class Connection:
    def __init__(self, path):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(path)
        self.buffer = b""

    def send(self, data):
        self.socket.sendall(data)

    def complete(self):
        """The messages the buffer holds whole, each taken out of it as it
        is handed over (a caller that stops early leaves the rest)."""
        while len(self.buffer) >= 8:
            object_id, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                return
            payload = self.buffer[8:size]
            self.buffer = self.buffer[size:]
            yield object_id, word & 0xFFFF, payload

    def pending(self):
        """The messages complete after one more read, for a caller that
        waits with select; the connection's end ends the program."""
        chunk = self.socket.recv(65536)
        if not chunk:
            sys.exit("the compositor ended the connection")
        self.buffer += chunk
        return list(self.complete())

    def events(self):
        while True:
            yield from self.complete()
            chunk = self.socket.recv(65536)
            if not chunk:
                return
            self.buffer += chunk


def wayland_socket():
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    return name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)


def check(object_id, opcode, payload):
    if object_id == 1 and opcode == 0:  # wl_display.error
        sys.exit("the compositor refused: " + payload.hex())


def list_globals(connection, events, registry=2, callback=3):
    """The compositor's globals, {interface: name}, the first of each."""
    connection.send(message(1, 1, struct.pack("<I", registry)))  # wl_display.get_registry
    connection.send(message(1, 0, struct.pack("<I", callback)))  # wl_display.sync
    found = {}
    for object_id, opcode, payload in events:
        check(object_id, opcode, payload)
        if object_id == registry and opcode == 0:  # wl_registry.global
            (global_name,) = struct.unpack_from("<I", payload)
            interface, _ = read_string(payload, 4)
            found.setdefault(interface, global_name)
        if object_id == callback and opcode == 0:  # wl_callback.done
            return found
    sys.exit("the compositor ended the connection")


def bind(connection, global_name, interface, version, new_id, registry=2):
    payload = struct.pack("<I", global_name) + string(interface) + struct.pack("<II", version, new_id)
    connection.send(message(registry, 0, payload))


def ready(connection, events, callback):
    """Waits until the compositor has taken every request so far, and says
    "ready"."""
    connection.send(message(1, 0, struct.pack("<I", callback)))  # wl_display.sync
    for object_id, opcode, payload in events:
        check(object_id, opcode, payload)
        if object_id == callback and opcode == 0:
            print("ready", flush=True)
            return
    sys.exit("the compositor ended the connection")


def hold(connection, events, callback):
    """Says "ready" as ready() does, and holds the connection (and what it
    made) until killed."""
    ready(connection, events, callback)
    for object_id, opcode, _ in events:
        if object_id == 1 and opcode == 0:
            sys.exit("the compositor ended the connection")


def main():
    connection = Connection(wayland_socket())
    events = connection.events()
    manager = list_globals(connection, events).get("zwlr_virtual_pointer_manager_v1")
    if manager is None:
        sys.exit("the compositor offers no virtual pointer")
    manager_id, pointer_id, callback = 4, 5, 6
    bind(connection, manager, "zwlr_virtual_pointer_manager_v1", 1, manager_id)
    # create_virtual_pointer(seat: null, the seat's default; id)
    connection.send(message(manager_id, 0, struct.pack("<II", 0, pointer_id)))
    # Hold the pointer for as long as the test runs.
    hold(connection, events, callback)


if __name__ == "__main__":
    main()
