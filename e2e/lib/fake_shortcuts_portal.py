#!/usr/bin/env python3
"""A stand-in for xdg-desktop-portal's GlobalShortcuts on the session bus.

Options:
  --missing-interface     export the portal object without GlobalShortcuts
  --bind-response CODE    answer BindShortcuts with 0 (bound), 1 (cancelled)
                          or 2 (refused); 0 by default
  --grant DESCRIPTION     the trigger_description of what was bound
  --bind-nothing          answer 0 but bind no shortcut
  --service-failure       fail every call with org.freedesktop.DBus.Error.Failed,
                          as a broken backend does
Shortcuts bound stay filed under the session token, as KDE files them, and
ListShortcuts answers them for a later session with the same token.
Prints one JSON line per event: {"event": "ready"}, {"event": "CreateSession",
...}, {"event": "BindShortcuts", "session": ..., "shortcuts": [...]}.
Each line on standard input "activate" sends Activated for the last bound
shortcut (then Deactivated).
"""
import json
import sys

from gi.repository import Gio, GLib

PORTAL_XML = """
<node>
  <interface name="org.freedesktop.portal.GlobalShortcuts">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/><arg type="o" name="handle" direction="out"/>
    </method>
    <method name="ListShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <method name="BindShortcuts">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a(sa{sv})" name="shortcuts" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="request_handle" direction="out"/>
    </method>
    <property name="version" type="u" access="read"/>
    <signal name="Activated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
    <signal name="Deactivated">
      <arg type="o" name="session_handle"/><arg type="s" name="shortcut_id"/>
      <arg type="t" name="timestamp"/><arg type="a{sv}" name="options"/>
    </signal>
  </interface>
  <interface name="org.freedesktop.host.portal.Registry">
    <method name="Register"><arg type="s" name="app_id" direction="in"/><arg type="a{sv}" name="options" direction="in"/></method>
  </interface>
</node>
"""
SESSION_XML = """
<node><interface name="org.freedesktop.portal.Session"><method name="Close"/></interface></node>
"""
PATH = "/org/freedesktop/portal/desktop"


def option(name, default=None):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


missing_interface = "--missing-interface" in sys.argv
bind_response = int(option("--bind-response", "0"))
grant = option("--grant", "")
bind_nothing = "--bind-nothing" in sys.argv
service_failure = "--service-failure" in sys.argv
# session token -> the shortcuts bound under it, as (id, properties) pairs
filed = {}
bus = None
bound = {"session": None, "id": None}
session_objects = {}


def say(**fields):
    print(json.dumps(fields), flush=True)


def request_path(sender, token):
    return f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"


def respond(path, code, results):
    def emit():
        bus.emit_signal(None, path, "org.freedesktop.portal.Request", "Response",
                        GLib.Variant("(ua{sv})", (code, results)))
        return False
    GLib.timeout_add(20, emit)


def on_session_call(connection, sender, path, interface, method, params, invocation):
    invocation.return_value(None)
    say(event="Close", session=path)
    if bound["session"] == path:
        bound["session"] = None
    registration = session_objects.pop(path, None)
    if registration:
        connection.unregister_object(registration)


def on_call(connection, sender, path, interface, method, params, invocation):
    if interface == "org.freedesktop.host.portal.Registry":
        say(event="Register", app_id=params.unpack()[0])
        invocation.return_value(None)
        return
    if service_failure and interface == "org.freedesktop.portal.GlobalShortcuts":
        say(event=method, failed=True)
        invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed", "the backend crashed")
        return
    if method == "CreateSession":
        options = params.unpack()[0]
        token = options["handle_token"]
        session = f"{PATH}/session/{sender[1:].replace('.', '_')}/{options['session_handle_token']}"
        info = Gio.DBusNodeInfo.new_for_xml(SESSION_XML).interfaces[0]
        session_objects[session] = connection.register_object(session, info, on_session_call, None, None)
        handle = request_path(sender, token)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        say(event="CreateSession", session=session)
        respond(handle, 0, {"session_handle": GLib.Variant("s", session)})
        return
    if method == "ListShortcuts":
        session, options = params.unpack()
        handle = request_path(sender, options["handle_token"])
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        listed = filed.get(session.rsplit("/", 1)[-1], [])
        say(event="ListShortcuts", session=session, listed=[i for i, _ in listed])
        if listed:
            bound["session"], bound["id"] = session, listed[0][0]
        respond(handle, 0, {"shortcuts": GLib.Variant("a(sa{sv})", listed)})
        return
    if method == "BindShortcuts":
        session, shortcuts, parent, options = params.unpack()
        handle = request_path(sender, options["handle_token"])
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        say(event="BindShortcuts", session=session, shortcuts=[[i, dict(p)] for i, p in shortcuts])
        results = {}
        if bind_response == 0:
            bound["session"], bound["id"] = session, shortcuts[0][0]
            granted = [] if bind_nothing else [
                (i, {"description": GLib.Variant("s", p.get("description", "")),
                     "trigger_description": GLib.Variant("s", grant)}) for i, p in shortcuts]
            results["shortcuts"] = GLib.Variant("a(sa{sv})", granted)
            filed[session.rsplit("/", 1)[-1]] = granted
        respond(handle, bind_response, results)
        return
    invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def on_property(connection, sender, path, interface, name):
    return GLib.Variant("u", 1)


def on_input(channel, condition):
    line = channel.readline()
    if not line:
        return False
    if line.strip() == "activate" and bound["session"]:
        args = GLib.Variant("(osta{sv})", (bound["session"], bound["id"], 1, {}))
        bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts", "Activated", args)
        bus.emit_signal(None, PATH, "org.freedesktop.portal.GlobalShortcuts", "Deactivated", args)
        say(event="activated")
    return True


def main():
    global bus
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML)
    for info in node.interfaces:
        if missing_interface and info.name == "org.freedesktop.portal.GlobalShortcuts":
            continue
        bus.register_object(PATH, info, on_call, on_property, None)
    loop = GLib.MainLoop()
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, on_input)
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: say(event="ready"), lambda *_: loop.quit())
    loop.run()


main()
