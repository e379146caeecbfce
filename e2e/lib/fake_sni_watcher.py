#!/usr/bin/env python3
"""A stand-in for a panel's org.kde.StatusNotifierWatcher on the session bus.

Prints one JSON line per event on standard output:
  {"event": "ready"}                          the name is ours
  {"event": "registered", "service": ..., "sender": ...}
Options: --no-host answers that no host draws items.
Each line "activate X Y" on standard input calls Activate(X, Y) on the last
registered item, as a host's click does.
"""
import json
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""

host = "--no-host" not in sys.argv
items = []


def say(**fields):
    print(json.dumps(fields), flush=True)


def on_call(connection, sender, path, interface, method, params, invocation):
    if method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        items.append(service)
        invocation.return_value(None)
        connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (service,)))
        say(event="registered", service=service, sender=sender)
    else:
        invocation.return_value(None)


def on_property(connection, sender, path, interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", items)
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", host)
    return GLib.Variant("i", 0)


def on_input(bus, channel):
    line = channel.readline()
    if not line:
        return False
    words = line.split()
    if len(words) == 3 and words[0] == "activate" and items:
        bus.call(items[-1], "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                 GLib.Variant("(ii)", (int(words[1]), int(words[2]))), None, Gio.DBusCallFlags.NONE, -1, None,
                 None, None)
    return True


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP,
                      lambda channel, condition: on_input(bus, channel))
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    bus.register_object("/StatusNotifierWatcher", info, on_call, on_property, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(
        bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
        lambda *_: say(event="ready"), lambda *_: loop.quit())
    loop.run()


main()
