/*
 * Puts kelpa's icon and menu on the session bus and follows the watcher, so its owner learns which
 * tray protocol to show. Control runs as a chain on the main loop: the bus name is acquired, the
 * watcher appears, the item registers, and the watcher is asked whether a host is present. Each
 * step copies state_, changes one part and stores it through set_state, which calls
 * protocol_changed only once the answer is settled. Asynchronous answers carry the value of
 * registration_ they started under and are dropped when it has moved on. Host signals from the
 * watcher adjust the same state later.
 */
#include "gtk/tray/status_notifier_item.hpp"

#include <unistd.h>

#include <cstring>

namespace kelpa::gtk {
namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";

// Each property declared here has a branch in on_item_property, and a new one needs its own, or
// reading it ends in the unknown-property error. All are read only, which is why the vtable
// carries no setter.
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
</node>)XML";

// The answer of an asynchronous call, with what it needs to find its item
// again; dropped when the item was torn down meanwhile.
struct Pending {
  // Not owned, and dangling once the item is destroyed, so a callback may follow it only after
  // was_cancelled has said no.
  StatusNotifierItem* item;
  // The value of registration_ when the call was sent; a different value on arrival means the
  // watcher has gone or come back since.
  unsigned registration;
};

// A null error means the call was answered and counts as not cancelled. Only the destructor
// cancels, so true here means the item is gone.
bool was_cancelled(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

// Null comes back both without a session bus and when exporting fails. In the second case the
// destructor undoes whatever export_objects managed, since each id still at 0 is skipped. Nothing
// is reported to the hooks before this returns, because the name and watcher callbacks arrive
// through the main loop.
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
  if (!item->export_objects()) return nullptr;
  return item;
}

// Takes over the bus reference that g_bus_get_sync returned; the destructor gives it back.
StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, Hooks hooks, std::vector<IconPixmap> pixmaps,
                                       std::string icon_name)
    : bus_(bus),
      hooks_(std::move(hooks)),
      pixmaps_(std::move(pixmaps)),
      icon_name_(std::move(icon_name)),
      cancellable_(g_cancellable_new()) {}

// Cancelling comes first: calls still in flight then finish with a cancelled error, and their
// callbacks free the Pending without touching this object. The ids follow, since each one has a
// callback holding a raw pointer to the item.
StatusNotifierItem::~StatusNotifierItem() {
  g_cancellable_cancel(cancellable_);
  if (host_signals_ != 0) g_dbus_connection_signal_unsubscribe(bus_, host_signals_);
  if (watch_watcher_ != 0) g_bus_unwatch_name(watch_watcher_);
  if (own_name_ != 0) g_bus_unown_name(own_name_);
  if (item_object_ != 0) g_dbus_connection_unregister_object(bus_, item_object_);
  // Reset by hand because the menu is exported on bus_; left to member destruction, it would go
  // only after the bus reference below had been dropped.
  menu_.reset();
  g_object_unref(cancellable_);
  g_object_unref(bus_);
}

// The object and the menu are exported before the name is requested, so whoever reaches the item
// by its name finds both in place. False leaves a partly exported item for the destructor to clean
// up.
bool StatusNotifierItem::export_objects() {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) {
    g_clear_error(&error);
    return false;
  }
  static const GDBusInterfaceVTable item_vtable = {on_item_call, on_item_property, nullptr, {}};
  item_object_ = g_dbus_connection_register_object(bus_, kItemPath,
                                                   g_dbus_node_info_lookup_interface(node, "org.kde.StatusNotifierItem"),
                                                   &item_vtable, this, nullptr, nullptr);
  // The registration keeps its own reference to the interface description, so the parsed node can
  // go now, whether or not registering worked.
  g_dbus_node_info_unref(node);
  if (item_object_ == 0) return false;
  // The callback captures this, which holds because the item owns the menu and resets it in its
  // destructor.
  menu_ = DbusMenu::export_on(bus_, [this](std::string_view item_id) {
    if (hooks_.events != nullptr) hooks_.events->on_tray_menu_item(item_id);
  });
  if (!menu_) return false;

  // The name hosts know items by: org.kde.StatusNotifierItem-<pid>-<n>.
  bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
  // Without queueing, a name that is already taken is simply not acquired, and on_name_acquired
  // does not run later when it falls free. The name is kept in bus_name_ because every
  // registration sends it again; process 4242 would use org.kde.StatusNotifierItem-4242-1.
  own_name_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                           on_name_acquired, nullptr, this, nullptr);
  // No member name is given, so every signal of the watcher's interface arrives and
  // on_watcher_signal picks the ones it needs.
  host_signals_ = g_dbus_connection_signal_subscribe(bus_, kWatcherName, kWatcherName, nullptr, kWatcherPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, on_watcher_signal, this, nullptr);
  return true;
}

// Stores the state in any case, but tells the hook only when settled is true, so half-known states
// between two answers do not make the icon flip. The hook may hear the same protocol twice in a
// row and has to cope with that.
void StatusNotifierItem::set_state(shell::StatusNotifierState state, bool settled) {
  state_ = state;
  if (settled && hooks_.protocol_changed) hooks_.protocol_changed(protocol());
}

void StatusNotifierItem::on_name_acquired(GDBusConnection* bus, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Watching starts once the name is ours, so the watcher is only ever
  // given a name it can reach.
  if (item->watch_watcher_ != 0) return;
  item->watch_watcher_ = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                        on_watcher_appeared, on_watcher_vanished, item, nullptr);
}

// Runs for the first watcher and again for each one that replaces it. The state starts afresh and
// unsettled, since the new watcher knows nothing of this item until register_with_watcher has been
// answered.
void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const char*, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->set_state({true, false, false}, false);
  item->register_with_watcher();
}

// Also runs at the start when no watcher owns the name, so a desktop without one settles at once.
// Raising registration_ makes answers still under way from the old watcher stale.
void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const char*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  ++item->registration_;
  item->set_state({}, true);
}

// Each attempt gets a new number. If the first is 1, a vanishing watcher makes it 2 and its
// successor's registration 3, so a late answer carrying 1 or 2 changes nothing.
void StatusNotifierItem::register_with_watcher() {
  const unsigned registration = ++registration_;
  g_dbus_connection_call(
      bus_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
      g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes ownership before any return, so the Pending is freed on the cancelled and stale
        // paths too.
        auto pending = std::unique_ptr<Pending>(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply != nullptr) g_variant_unref(reply);
        if (was_cancelled(error)) {
          g_error_free(error);
          return;
        }
        StatusNotifierItem* item = pending->item;
        const bool registered = error == nullptr;
        g_clear_error(&error);
        if (pending->registration != item->registration_) return;
        auto state = item->state_;
        state.item_registered = registered;
        // A refusal settles the matter at once. A success does not, because the watcher may have
        // no host to draw the item; ask_host_registered settles it.
        item->set_state(state, !registered);
        if (registered) item->ask_host_registered();
      },
      new Pending{this, registration});
}

// Reuses the current number instead of raising it: the question belongs to the registration
// already made, and goes stale with it.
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
        if (reply != nullptr) {
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          // A value of another type leaves host at true, just as a failed call does.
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

// Signals are ignored until the watcher has been seen to appear, as on_watcher_appeared resets the
// state anyway.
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
  // Settled only when the item is registered. Before that, the answer to the registration is still
  // due and leads to its own question about the host.
  item->set_state(state, state.item_registered);
}

// Returns a floating variant for GDBus to take over. With no pixmaps it is an empty array, valid
// because the builder was given the full type.
GVariant* StatusNotifierItem::pixmap_variant() const {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const IconPixmap& pixmap : pixmaps_) {
    // The bytes are copied into the variant. The element size is 1, so the count is the byte
    // count: 16 x 16 pixels make 1024. The "@ay" below then takes over this floating value.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.width, pixmap.height, bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

// Answers from fixed values apart from the icon's name and pixmaps. An unknown name must set
// error, since GDBus expects one whenever null is returned.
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
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "Menu") return g_variant_new_object_path(DbusMenu::kPath);
  if (name == "ToolTip") {
    GVariantBuilder none;
    g_variant_builder_init(&none, G_VARIANT_TYPE("a(iiay)"));
    return g_variant_new("(sa(iiay)ss)", "", &none, "kelpa", "");
  }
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

// None of the declared methods has an out argument, so one empty reply suits them all. Only
// Activate goes further, handing the host's click point to the shell.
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

}  // namespace kelpa::gtk
