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

    def pending(self):
        """The messages complete after one more read, for a caller that
        waits with select; the connection's end ends the program."""
        chunk = self.socket.recv(65536)
        if not chunk:
            sys.exit("the compositor ended the connection")
        self.buffer += chunk
        messages = []
        while len(self.buffer) >= 8:
            object_id, word = struct.unpack_from("<II", self.buffer)
            size = word >> 16
            if len(self.buffer) < size:
                break
            messages.append((object_id, word & 0xFFFF, self.buffer[8:size]))
            self.buffer = self.buffer[size:]
        return messages

    def events(self):
        while True:
            while len(self.buffer) >= 8:
                object_id, word = struct.unpack_from("<II", self.buffer)
                size = word >> 16
                if len(self.buffer) < size:
                    break
                payload = self.buffer[8:size]
                self.buffer = self.buffer[size:]
                yield object_id, word & 0xFFFF, payload
            chunk = self.socket.recv(65536)
            if not chunk:
                return
            self.buffer += chunk


def main():
    name = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
    path = name if name.startswith("/") else os.path.join(os.environ["XDG_RUNTIME_DIR"], name)
    connection = Connection(path)
    registry, callback = 2, 3
    connection.send(message(1, 1, struct.pack("<I", registry)))  # wl_display.get_registry
    connection.send(message(1, 0, struct.pack("<I", callback)))  # wl_display.sync
    manager = None
    events = connection.events()
    for object_id, opcode, payload in events:
        if object_id == 1 and opcode == 0:  # wl_display.error
            sys.exit("the compositor refused: " + payload.hex())
        if object_id == registry and opcode == 0:  # wl_registry.global
            (global_name,) = struct.unpack_from("<I", payload)
            interface, _ = read_string(payload, 4)
            if interface == "zwlr_virtual_pointer_manager_v1":
                manager = global_name
        if object_id == callback and opcode == 0:  # wl_callback.done
            break
    if manager is None:
        sys.exit("the compositor offers no virtual pointer")
    manager_id, pointer_id, callback = 4, 5, 6
    bind = struct.pack("<I", manager) + string("zwlr_virtual_pointer_manager_v1") + struct.pack("<II", 1, manager_id)
    connection.send(message(registry, 0, bind))
    # create_virtual_pointer(seat: null, the seat's default; id)
    connection.send(message(manager_id, 0, struct.pack("<II", 0, pointer_id)))
    connection.send(message(1, 0, struct.pack("<I", callback)))
    for object_id, opcode, payload in events:
        if object_id == 1 and opcode == 0:
            sys.exit("the compositor refused: " + payload.hex())
        if object_id == callback and opcode == 0:
            print("ready", flush=True)
            break
    # Hold the pointer for as long as the test runs.
    for object_id, opcode, _ in events:
        if object_id == 1 and opcode == 0:
            sys.exit("the compositor ended the connection")


if __name__ == "__main__":
    main()
