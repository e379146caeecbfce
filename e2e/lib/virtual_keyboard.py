"""Gives a headless wlroots compositor a keyboard, and holds it until killed.

A headless sway has no input devices, so its seat offers no keyboard and no
client ever hears that it has the keyboard focus (wl_keyboard.enter). A
virtual keyboard (zwp_virtual_keyboard_v1) with the default XKB keymap is a
device like any other: while it exists the seat has a keyboard, and the
surface sway gives the focus is told so. Spoken on the Wayland socket
directly, as virtual_pointer.py does; the keymap comes from libxkbcommon.
Prints "ready" once the keyboard exists.
"""
import ctypes
import os
import socket
import struct
import sys

from virtual_pointer import Connection, bind, hold, list_globals, message, wayland_socket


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
    # Hold the keyboard for as long as the run lasts.
    hold(connection, events, callback)


if __name__ == "__main__":
    main()
