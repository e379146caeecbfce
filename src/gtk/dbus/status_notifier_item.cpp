/*
 * Puts kelpa's icon in the desktop's tray over D-Bus, as a StatusNotifierItem object with a
 * com.canonical.dbusmenu object beside it. create exports both objects and requests a bus name;
 * once the name is acquired the item looks for the watcher, registers with it, and asks whether a
 * host is there to draw the icon. The answers update state_ through set_state, which tells the
 * owner the protocol only when the sequence has settled. registration_ numbers each round, so
 * replies from an earlier one are dropped. Clicks from the host go out through hooks_.events.
 */
#include "gtk/dbus/status_notifier_item.hpp"

#include <unistd.h>

#include <cstring>

namespace kelpa::gtk {
namespace {

// Serves as both the watcher's bus name and its interface name in the calls and the signal
// subscription below.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

// GDBus checks incoming calls against this XML before the handlers run, so they can unpack
// arguments without checking types. The properties and replies the handlers return must have the
// types declared here.
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)XML";

// The menu: the root (0) holds "Show kelpa" first, since some hosts open
// the menu on a plain left click, then "Quit kelpa".
struct MenuEntry {
  // Must be unique and not 0, which is the root's.
  int id;
  const char* label;
  std::string_view item_id;
};
constexpr MenuEntry kMenu[] = {{1, "Show kelpa", shell::kShowMenuItemId}, {2, "Quit kelpa", shell::kQuitMenuItemId}};

// An id that is not in the menu gives an empty dictionary, which GetProperty relies on to refuse
// unknown items and unknown properties with one check. The result is floating: a g_variant_new or
// builder call takes it over, any other user must sink and release it.
GVariant* menu_properties(int id) {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  if (id == 0) {
    g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
  }
  for (const MenuEntry& entry : kMenu) {
    if (entry.id != id) continue;
    g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(entry.label));
    g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
  }
  return g_variant_builder_end(&props);
}

bool menu_has(int id) {
  if (id == 0) return true;
  for (const MenuEntry& entry : kMenu) {
    if (entry.id == id) return true;
  }
  return false;
}

// Builds the (id, properties, children) triple for one item. Only the root has children, and depth
// counts the levels below it: with parent 0, depth 0 gives the root alone, while 1 or -1 gives
// both entries, each with an empty child list. Since the entries have no children, greater depths
// change nothing.
GVariant* menu_layout(int parent, int depth) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (parent == 0 && depth != 0) {
    for (const MenuEntry& entry : kMenu) {
      GVariantBuilder none;
      g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
      // For the av parts g_variant_new takes the builder's address and ends the builder itself, so
      // there is no g_variant_builder_end.
      g_variant_builder_add(&children, "v",
                            g_variant_new("(i@a{sv}av)", entry.id, menu_properties(entry.id), &none));
    }
  }
  return g_variant_new("(i@a{sv}av)", parent, menu_properties(parent), &children);
}

// The answer of an asynchronous call, with what it needs to find its item
// again; dropped when the item was torn down meanwhile.
struct Pending {
  StatusNotifierItem* item;
  // The round the call was sent in; it must still equal registration_ when the answer arrives.
  unsigned registration;
};

bool was_cancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

// Returns null when there is no session bus or an object cannot be exported. The bus reference
// from g_bus_get_sync passes to the item, whose destructor releases it.
std::unique_ptr<StatusNotifierItem> StatusNotifierItem::create(Hooks hooks, std::vector<IconPixmap> pixmaps,
                                                               std::string icon_name) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  auto item = std::unique_ptr<StatusNotifierItem>(
      new StatusNotifierItem(bus, std::move(hooks), std::move(pixmaps), std::move(icon_name)));
  // A half-made export is undone by the destructor, which releases whatever ids are not 0.
  if (!item->export_objects()) return nullptr;
  return item;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, Hooks hooks, std::vector<IconPixmap> pixmaps,
                                       std::string icon_name)
    : bus_(bus),
      hooks_(std::move(hooks)),
      pixmaps_(std::move(pixmaps)),
      icon_name_(std::move(icon_name)),
      cancellable_(g_cancellable_new()) {}

// Cancelling comes first, so that callbacks of calls in flight see the cancellation and leave the
// item alone. The watches and registrations carry this object as their data, so they must go
// before it does.
StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancellable_);
  if (host_signals_ != 0) g_dbus_connection_signal_unsubscribe(bus_, host_signals_);
  if (watch_watcher_ != 0) g_bus_unwatch_name(watch_watcher_);
  if (own_name_ != 0) g_bus_unown_name(own_name_);
  if (item_object_ != 0) g_dbus_connection_unregister_object(bus_, item_object_);
  if (menu_object_ != 0) g_dbus_connection_unregister_object(bus_, menu_object_);
  g_object_unref(cancellable_);
  g_object_unref(bus_);
}

// The objects are registered before the bus name is requested, so a host that sees the name can
// already call them.
bool StatusNotifierItem::export_objects() {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) {
    g_clear_error(&error);
    return false;
  }
  static const GDBusInterfaceVTable item_vtable = {on_item_call, on_item_property, nullptr, {}};
  static const GDBusInterfaceVTable menu_vtable = {on_menu_call, on_menu_property, nullptr, {}};
  item_object_ = g_dbus_connection_register_object(bus_, kItemPath,
                                                   g_dbus_node_info_lookup_interface(node, "org.kde.StatusNotifierItem"),
                                                   &item_vtable, this, nullptr, nullptr);
  menu_object_ = g_dbus_connection_register_object(bus_, kMenuPath,
                                                   g_dbus_node_info_lookup_interface(node, "com.canonical.dbusmenu"),
                                                   &menu_vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  if (item_object_ == 0 || menu_object_ == 0) return false;

  // The name hosts know items by: org.kde.StatusNotifierItem-<pid>-<n>.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  own_name_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                           on_name_acquired, nullptr, this, nullptr);
  // No member name is given, so every signal of the watcher's interface at that path arrives, and
  // on_watcher_signal sorts them by name.
  host_signals_ = g_dbus_connection_signal_subscribe(bus_, kWatcherName, kWatcherName, nullptr, kWatcherPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, on_watcher_signal, this, nullptr);
  return true;
}

// state_ changes each time, but the owner hears of it only when settled is true, so that it does
// not act on a half-finished registration. A watcher that appears, accepts the item and reports a
// host, with no signal in between, makes three state changes and one call of protocol_changed.
void StatusNotifierItem::set_state(shell::StatusNotifierState state, bool settled) {
  state_ = state;
  if (settled && hooks_.protocol_changed) hooks_.protocol_changed(protocol());
}

void StatusNotifierItem::on_name_acquired(GDBusConnection* bus, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Watching starts once the name is ours, so the watcher is only ever
  // given a name it can reach.
  if (item->watch_watcher_ != 0) return;
  // GLib calls one of the two handlers soon after this, whichever fits, so a desktop without a
  // watcher is reported too.
  item->watch_watcher_ = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                        on_watcher_appeared, on_watcher_vanished, item, nullptr);
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->set_state({true, false, false}, false);
  item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Moving the number on makes any answer the old watcher still owes stale. The empty state is
  // settled at once, since nobody is left to ask.
  ++item->registration_;
  item->set_state({}, true);
}

// Starts a new round. Suppose the call goes out as round 5, and the watcher vanishes (6) and comes
// back (7): the answer to round 5 no longer matches and is dropped, so it cannot mark the item
// registered with the new watcher.
void StatusNotifierItem::register_with_watcher() {
  const unsigned registration = ++registration_;
  g_dbus_connection_call(
      bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto pending = std::unique_ptr<Pending>(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply != nullptr) g_variant_unref(reply);
        // Checked before pending->item is used, because a cancelled call may outlive the item.
        if (was_cancelled(error)) {
          g_error_free(error);
          return;
        }
        StatusNotifierItem* item = pending->item;
        const bool registered = error == nullptr;
        g_clear_error(&error);
        if (pending->registration != item->registration_) return;
        // Copied whole, so that a host_registered set by a signal in the meantime is kept.
        auto state = item->state_;
        state.item_registered = registered;
        // A refusal is final for this round and reported now; an acceptance waits for the answer
        // about the host.
        item->set_state(state, !registered);
        if (registered) item->ask_host_registered();
      },
      new Pending{this, registration});
}

// Also runs when a host goes away. It keeps the current round number rather than starting a new
// one, so its answer counts as long as the registration it was asked under still stands.
void StatusNotifierItem::ask_host_registered() {
  const unsigned registration = registration_;
  g_dbus_connection_call(
      bus_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcherName, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto pending = std::unique_ptr<Pending>(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (was_cancelled(error)) {
          g_error_free(error);
          return;
        }
        StatusNotifierItem* item = pending->item;
        // A watcher that cannot say is taken at its word that a host exists:
        // it took the item, and hiding the icon everywhere would be worse.
        bool host = true;
        // Get answers with a variant inside a tuple. A value that is not a boolean leaves host at
        // true, as an error does.
        if (reply != nullptr) {
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) host = g_variant_get_boolean(value);
          g_variant_unref(value);
          g_variant_unref(reply);
        }
        g_clear_error(&error);
        if (pending->registration != item->registration_) return;
        auto state = item->state_;
        state.host_registered = host;
        item->set_state(state, true);
      },
      new Pending{this, registration});
}

void StatusNotifierItem::on_watcher_signal(GDBusConnection*, const char*, const char*, const char*,
                                           const char* signal, GVariant*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  auto state = item->state_;
  if (!state.watcher_running) return;
  if (std::strcmp(signal, "StatusNotifierHostRegistered") == 0) {
    state.host_registered = true;
  } else if (std::strcmp(signal, "StatusNotifierHostUnregistered") == 0) {
    // Other hosts may remain; ask.
    item->ask_host_registered();
    return;
  } else {
    return;
  }
  // Before the item is registered the flag is only stored: the watcher's acceptance leads to
  // ask_host_registered, which reports the outcome.
  item->set_state(state, state.item_registered);
}

// Makes one (width, height, bytes) entry per pixmap, so the host can pick a size; no pixmaps give
// an empty array of the right type. The bytes are copied into the variant.
GVariant* StatusNotifierItem::pixmap_variant() const {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& pixmap : pixmaps_) {
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

// A null return must come with error set, which the last lines do for an unlisted name. GDBus
// takes over the floating variant returned otherwise.
GVariant* StatusNotifierItem::on_item_property(GDBusConnection*, const char*, const char*, const char*,
                                               const char* property, GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string("kelpa-tray");
  if (name == "Title") return g_variant_new_string("kelpa");
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  if (name == "IconName") return g_variant_new_string(item->icon_name_.c_str());
  if (name == "IconPixmap") return item->pixmap_variant();
  // Asks hosts to call Activate on a plain click instead of opening the menu.
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(kMenuPath);
  if (name == "ToolTip") {
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
    return g_variant_new("(sa(iiay)ss)", "", &none, "kelpa", "");
  }
  // Properties the XML declares but kelpa has no use for get empty values of the declared type, so
  // that a host reading them all meets no error.
  if (name == "IconThemePath" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
    return g_variant_builder_end(&none);
  }
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

void StatusNotifierItem::on_item_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Answer first: the host must not wait for the panel to show.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (std::strcmp(method, "Activate") == 0 && item->hooks_.events != nullptr) {
    gint32 x = 0;
    gint32 y = 0;
    g_variant_get(parameters, "(ii)", &x, &y);
    item->hooks_.events->on_tray_activate(shell::PixelPoint{x, y});
  }
  // ContextMenu is the host's to draw from Menu; the secondary click and the
  // wheel do nothing.
}

GVariant* StatusNotifierItem::on_menu_property(GDBusConnection*, const char*, const char*, const char*,
                                               const char* property, GError** error, gpointer) {
  const std::string_view name = property;
  if (name == "Version") return g_variant_new_uint32(3);
  if (name == "TextDirection") return g_variant_new_string("ltr");
  if (name == "Status") return g_variant_new_string("normal");
  // Here the property is an array of strings, unlike the item's IconThemePath, which is a single
  // string.
  if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

// Acts on "clicked" alone, since hosts also report events such as "opened" or "hovered". The root
// and unknown ids match no entry and do nothing.
void StatusNotifierItem::menu_event(int id, const char* event_id) {
  if (std::strcmp(event_id, "clicked") != 0 || hooks_.events == nullptr) return;
  for (const MenuEntry& entry : kMenu) {
    if (entry.id == id) hooks_.events->on_tray_menu_item(entry.item_id);
  }
}

void StatusNotifierItem::on_menu_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name = method;
  if (name == "GetLayout") {
    gint32 parent = 0;
    gint32 depth = -1;
    // The null pointer skips the list of wanted property names: the answer carries all properties,
    // whatever the host asked for.
    g_variant_get(parameters, "(ii^a&s)", &parent, &depth, nullptr);
    if (!menu_has(parent)) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No menu item %d",
                                            parent);
      return;
    }
    // The revision stays 1 because kMenu is constant; a menu that can change would have to raise
    // it and send LayoutUpdated.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, menu_layout(parent, depth)));
    return;
  }
  if (name == "GetGroupProperties") {
    GVariantIter* ids = nullptr;
    g_variant_get(parameters, "(ai^a&s)", &ids, nullptr);
    GVariantBuilder found;
    g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
    gint32 id = 0;
    while (g_variant_iter_next(ids, "i", &id)) {
      // Unknown ids are left out rather than failing the whole call: asked for 1, 2 and 9, it
      // answers for 1 and 2.
      if (menu_has(id)) g_variant_builder_add(&found, "(i@a{sv})", id, menu_properties(id));
    }
    g_variant_iter_free(ids);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&found)));
    return;
  }
  if (name == "GetProperty") {
    gint32 id = 0;
    const char* property = nullptr;
    g_variant_get(parameters, "(i&s)", &id, &property);
    GVariant* props = menu_properties(id);
    GVariant* value = g_variant_lookup_value(props, property, nullptr);
    // props is still floating, so sinking it gives us a reference to drop. value has a reference
    // of its own and outlives the dictionary.
    g_variant_unref(g_variant_ref_sink(props));
    if (value == nullptr) {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "No property %s on item %d", property, id);
      return;
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    g_variant_unref(value);
    return;
  }
  if (name == "Event") {
    gint32 id = 0;
    const char* event_id = nullptr;
    g_variant_get(parameters, "(i&svu)", &id, &event_id, nullptr, nullptr);
    // event_id points into parameters, which belong to the invocation, and the reply gives that
    // up. The copy stays valid for menu_event.
    const std::string event(event_id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    item->menu_event(id, event.c_str());
    return;
  }
  if (name == "EventGroup") {
    GVariantIter* events = nullptr;
    g_variant_get(parameters, "(a(isvu))", &events);
    // Ids and copied names are gathered while walking the array and acted on only after the reply,
    // so the host does not wait for the hooks. Despite the name, every event on a known item is
    // kept; menu_event picks out the clicks.
    std::vector<std::pair<int, std::string>> clicked;
    GVariantBuilder errors;
    g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
    gint32 id = 0;
    const char* event_id = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    while (g_variant_iter_next(events, "(i&svu)", &id, &event_id, &data, &timestamp)) {
      // With events for items 1 and 9, the reply lists 9 as an error and only the event for 1 goes
      // on.
      if (menu_has(id)) {
        clicked.emplace_back(id, event_id);
      } else {
        g_variant_builder_add(&errors, "i", id);
      }
      // Each pass hands out a new reference to data, while event_id is only borrowed from the
      // array.
      g_variant_unref(data);
    }
    g_variant_iter_free(events);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
    for (const auto& [clicked_id, event] : clicked) item->menu_event(clicked_id, event.c_str());
    return;
  }
  if (name == "AboutToShow") {
    // The menu does not change, so hosts never need to fetch the layout again before showing it.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    return;
  }
  if (name == "AboutToShowGroup") {
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
    GVariantBuilder no_errors;
    g_variant_builder_init(&no_errors, G_VARIANT_TYPE("ai"));
    // Both lists, updates and errors, stay empty whatever ids were asked about.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &none, &no_errors));
    return;
  }
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s", method);
}

}  // namespace kelpa::gtk
