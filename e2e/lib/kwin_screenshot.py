"""Writes what KWin shows in an area of the screen to standard output, as a
PPM (P6) image.

KWin has no wlr screencopy for grim; its own screenshot service
(org.kde.KWin.ScreenShot2) writes the pixels into a pipe handed over with
the D-Bus call, which gdbus cannot do. The service answers only callers it
trusts, or all with KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in KWin's
environment. The cursor is left out, so a pointer resting anywhere never
spoils a comparison.

Usage: kwin_screenshot.py X Y WIDTH HEIGHT
"""
import os
import struct
import sys
import threading

from gi.repository import Gio, GLib

# QImage formats KWin writes: 32 bits a pixel, B G R A in memory (little
# endian 0xAARRGGBB), with the alpha premultiplied or not; the screen is
# opaque, so both read the same.
FORMAT_RGB32, FORMAT_ARGB32, FORMAT_ARGB32_PREMULTIPLIED = 4, 5, 6


def main():
    x, y, width, height = (int(v) for v in sys.argv[1:5])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    read_end, write_end = os.pipe()
    chunks = []

    def drain():
        with os.fdopen(read_end, "rb") as pipe:
            while True:
                chunk = pipe.read(1 << 20)
                if not chunk:
                    return
                chunks.append(chunk)

    # A daemon: a refused call leaves the pipe open in the fd list, and the
    # script must still end.
    reader = threading.Thread(target=drain, daemon=True)
    reader.start()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    options = {"native-resolution": GLib.Variant("b", True), "include-cursor": GLib.Variant("b", False)}
    try:
        reply, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin.ScreenShot2",
            "/org/kde/KWin/ScreenShot2",
            "org.kde.KWin.ScreenShot2",
            "CaptureArea",
            GLib.Variant("(iiuua{sv}h)", (x, y, width, height, options, index)),
            GLib.VariantType("(a{sv})"),
            Gio.DBusCallFlags.NONE,
            10000,
            fds,
            None,
        )
    except GLib.Error as error:
        sys.exit(f"KWin took no screenshot: {error.message}")
    # Our copy of the write end lives in the fd list: closed, the pipe ends
    # once KWin has written all.
    for fd in fds.steal_fds():
        os.close(fd)
    reader.join()
    (results,) = reply.unpack()
    data = b"".join(chunks)
    w, h, stride, form = results["width"], results["height"], results["stride"], results["format"]
    if form not in (FORMAT_RGB32, FORMAT_ARGB32, FORMAT_ARGB32_PREMULTIPLIED):
        sys.exit(f"KWin wrote an image in QImage format {form}, not 32-bit RGB")
    if len(data) < stride * h:
        sys.exit(f"KWin wrote {len(data)} bytes for a {w}x{h} image of stride {stride}")
    rgb = bytearray(w * h * 3)
    for row in range(h):
        line = data[row * stride : row * stride + w * 4]
        out = row * w * 3
        rgb[out : out + w * 3 : 3] = line[2::4]
        rgb[out + 1 : out + w * 3 : 3] = line[1::4]
        rgb[out + 2 : out + w * 3 : 3] = line[0::4]
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb))


if __name__ == "__main__":
    main()
