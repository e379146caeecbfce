"""Gives a headless wlroots compositor a keyboard, and holds it until killed.

A headless sway has no input devices, so its seat offers no keyboard and no
client ever hears that it has the keyboard focus (wl_keyboard.enter). A
virtual keyboard (zwp_virtual_keyboard_v1) with the default XKB keymap is a
device like any other: while it exists the seat has a keyboard, and the
surface sway gives the focus is told so. Spoken on the Wayland socket
directly, as virtual_pointer.py does; the keymap comes from libxkbcommon.
Prints "ready" once the keyboard exists.

It also types. Each line on standard input names a chord as Linux key codes,
modifiers first ("29 47" is Ctrl+V): the keys go down in that order and up
in the reverse, and "typed" is printed once the compositor has taken them.
wtype can't stand in for this with GTK 3 on sway: each wtype run brings a
keymap of its own holding only the keys it types, and GTK looks its key
bindings up by key code in the keymap it already had, so Ctrl+V from wtype
reaches the window as a key but never as its paste binding.
"""
import ctypes
import os
import selectors
import socket
import struct
import sys
import time

from virtual_pointer import Connection, bind, list_globals, message, ready, wayland_socket


def default_keymap():
    xkb = ctypes.CDLL("libxkbcommon.so.0")
    xkb.xkb_context_new.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
    xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
    xkb.xkb_keymap_get_as_string.restype = ctypes.c_void_p
    xkb.xkb_keymap_get_as_string.argtypes = [ctypes.c_void_p, ctypes.c_int]
    context = xkb.xkb_context_new(0)
    keymap = xkb.xkb_keymap_new_from_names(context, None, 0)
    if not keymap:
        sys.exit("libxkbcommon made no keymap")
    text = ctypes.string_at(xkb.xkb_keymap_get_as_string(keymap, 1))  # XKB_KEYMAP_FORMAT_TEXT_V1
    return text + b"\0"


def main():
    connection = Connection(wayland_socket())
    events = connection.events()
    found = list_globals(connection, events)
    manager, seat = found.get("zwp_virtual_keyboard_manager_v1"), found.get("wl_seat")
    if manager is None or seat is None:
        sys.exit("the compositor offers no virtual keyboard")
    seat_id, manager_id, keyboard_id, callback = 4, 5, 6, 7
    bind(connection, seat, "wl_seat", 1, seat_id)
    bind(connection, manager, "zwp_virtual_keyboard_manager_v1", 1, manager_id)
    # create_virtual_keyboard(seat, id)
    connection.send(message(manager_id, 0, struct.pack("<II", seat_id, keyboard_id)))
    # keymap(format: xkb_v1, fd, size): the fd travels beside the message.
    keymap = default_keymap()
    fd = os.memfd_create("kelpa-keymap")
    os.write(fd, keymap)
    connection.socket.sendmsg(
        [message(keyboard_id, 0, struct.pack("<II", 1, len(keymap)))],
        [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("<i", fd))],
    )
    os.close(fd)
    ready(connection, events, callback)
    # Hold the keyboard for as long as the run lasts, typing what comes in.
    chords = selectors.DefaultSelector()
    chords.register(sys.stdin.fileno(), selectors.EVENT_READ)
    chords.register(connection.socket, selectors.EVENT_READ)
    lines = b""
    sync = callback  # each chord's sync takes the next new object id
    while True:
        for key, _ in chords.select():
            if key.fileobj == sys.stdin.fileno():
                chunk = os.read(key.fileobj, 4096)
                if not chunk:
                    chords.unregister(key.fileobj)
                    continue
                lines += chunk
                while b"\n" in lines:
                    line, lines = lines.split(b"\n", 1)
                    sync += 1
                    type_chord(connection, keyboard_id, [int(code) for code in line.split()], sync)
            else:
                for object_id, opcode, _ in connection.pending():
                    if object_id == 1 and opcode == 0:
                        sys.exit("the compositor ended the connection")
                    if object_id > callback and opcode == 0:  # a chord's wl_callback.done
                        print("typed", flush=True)


# XKB's modifier masks of the default keymap, by the key that sets them.
MODIFIERS = {29: 4, 97: 4, 42: 1, 54: 1, 56: 8, 100: 8}


def type_chord(connection, keyboard_id, codes, sync):
    def key(code, state):  # key(time, key, state)
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        connection.send(message(keyboard_id, 1, struct.pack("<III", now, code, state)))

    def modifiers(mask):  # modifiers(depressed, latched, locked, group)
        connection.send(message(keyboard_id, 2, struct.pack("<IIII", mask, 0, 0, 0)))

    mask = 0
    for code in codes:
        key(code, 1)
        if code in MODIFIERS:
            mask |= MODIFIERS[code]
            modifiers(mask)
    for code in reversed(codes):
        key(code, 0)
        if code in MODIFIERS:
            mask &= ~MODIFIERS[code]
            modifiers(mask)
    connection.send(message(1, 0, struct.pack("<I", sync)))  # wl_display.sync

if __name__ == "__main__":
    main()
