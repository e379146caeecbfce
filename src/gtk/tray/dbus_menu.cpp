/*
 * Serves a fixed two-item tray menu on D-Bus through the com.canonical.dbusmenu interface.
 * export_on parses the interface description and registers an object, after which GDBus calls
 * on_call and on_property, which find the member by name in two constant tables. The method
 * handlers build their replies from kMenu, which layout, properties and events share. A click goes
 * the other way: the host is answered, then report_event turns the numeric id into an item id and
 * calls the callback given to export_on. GDBus holds a bare pointer to the DbusMenu, so the object
 * must be unregistered before it goes away.
 */
#include "gtk/tray/dbus_menu.hpp"

#include <string>
#include <utility>
#include <vector>

#include "shell/platform.hpp"

namespace kelpa::gtk {
namespace {

// Must equal the interface name in the XML below, because export_on looks the interface up by it.
constexpr const char* kInterface = "com.canonical.dbusmenu";

// The types here and the format strings in the handlers must agree, as must the property types and
// the values in kProperties. A method added here also needs a row in kMethods. The code below
// emits none of the signals, as the menu is constant.
constexpr const char* kIntrospection = R"XML(
<node>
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
// the menu on a plain left click, then "Quit kelpa". It never changes, so
// its layout stays at revision 1.
struct MenuEntry {
  int id;
  const char* label;
  std::string_view item_id;
};
// The numbers are the ids that hosts send back in events. Zero is taken by the root, so entries
// start at 1.
constexpr MenuEntry kMenu[] = {{1, "Show kelpa", shell::kShowMenuItemId}, {2, "Quit kelpa", shell::kQuitMenuItemId}};
constexpr guint32 kLayoutRevision = 1;

// Returns a floating reference: the caller either hands it to a container with "@" or sinks it. An
// id that is not in the menu gives an empty dictionary, which handle_get_property relies on.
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

// The tree has a single level below the root, so any depth but 0 gives the same children. (0, -1)
// and (0, 1) yield the root with items 1 and 2, while (0, 0) yields the root alone and (1, -1)
// yields item 1 with an empty child list.
GVariant* menu_layout(int parent, int depth) {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (parent == 0 && depth != 0) {
    for (const MenuEntry& entry : kMenu) {
      // g_variant_new uses up the builder it is given for "av", so each entry needs a fresh one,
      // even for an empty list.
      GVariantBuilder none;
      g_variant_builder_init(&none, G_VARIANT_TYPE("av"));
      g_variant_builder_add(&children, "v",
                            g_variant_new("(i@a{sv}av)", entry.id, menu_properties(entry.id), &none));
    }
  }
  return g_variant_new("(i@a{sv}av)", parent, menu_properties(parent), &children);
}

// Only a click does something; hosts also send "hovered", "opened" and
// "closed".
void report_event(const DbusMenu::ItemClicked& clicked, int id, std::string_view event_id) {
  if (event_id != "clicked" || !clicked) return;
  for (const MenuEntry& entry : kMenu) {
    // The root has no entry here, so a click on id 0 passes without effect.
    if (entry.id == id) clicked(entry.item_id);
  }
}

// One method of the interface. GDBus has checked the parameters against the
// introspection before a handler runs. A handler that reports a click
// answers first: the host must not wait for the panel to show or the app to
// quit.
struct MenuCall {
  GVariant* parameters;
  // A handler must answer exactly once, with a value or an error. Answering gives up the
  // invocation, so it must not be touched afterwards.
  GDBusMethodInvocation* invocation;
  // Refers to the DbusMenu's own callback, so a MenuCall must not outlive that object.
  const DbusMenu::ItemClicked& clicked;
};

void handle_get_layout(const MenuCall& call) {
  gint32 parent = 0;
  gint32 depth = -1;
  // The null pointer skips the list of wanted property names: the reply carries the full set
  // whatever the host asked for.
  g_variant_get(call.parameters, "(ii^a&s)", &parent, &depth, nullptr);
  // Without this check an unknown id would be answered with an item that has no properties.
  if (!menu_has(parent)) {
    g_dbus_method_invocation_return_error(call.invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No menu item %d", parent);
    return;
  }
  g_dbus_method_invocation_return_value(call.invocation,
                                        g_variant_new("(u@(ia{sv}av))", kLayoutRevision, menu_layout(parent, depth)));
}

void handle_get_group_properties(const MenuCall& call) {
  GVariantIter* ids = nullptr;
  g_variant_get(call.parameters, "(ai^a&s)", &ids, nullptr);
  GVariantBuilder found;
  g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
  gint32 id = 0;
  while (g_variant_iter_next(ids, "i", &id)) {
    // Unknown ids are left out rather than failing the call: for ids 1 and 7 the reply holds item
    // 1 only.
    if (menu_has(id)) g_variant_builder_add(&found, "(i@a{sv})", id, menu_properties(id));
  }
  g_variant_iter_free(ids);
  g_dbus_method_invocation_return_value(call.invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&found)));
}

void handle_get_property(const MenuCall& call) {
  gint32 id = 0;
  const char* property = nullptr;
  g_variant_get(call.parameters, "(i&s)", &id, &property);
  GVariant* props = menu_properties(id);
  // Gives a reference of its own, or null when the name is missing. An unknown id ends up here
  // too, since its dictionary is empty, so both cases share the error below.
  GVariant* value = g_variant_lookup_value(props, property, nullptr);
  // The dictionary is still floating, so it is sunk first and then released. The value found keeps
  // its own reference and survives this.
  g_variant_unref(g_variant_ref_sink(props));
  if (value == nullptr) {
    g_dbus_method_invocation_return_error(call.invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "No property %s on item %d", property, id);
    return;
  }
  g_dbus_method_invocation_return_value(call.invocation, g_variant_new("(v)", value));
  // The reply has taken its own reference to the value, so the one from the lookup is dropped
  // here.
  g_variant_unref(value);
}

void handle_event(const MenuCall& call) {
  gint32 id = 0;
  const char* event_id = nullptr;
  g_variant_get(call.parameters, "(i&svu)", &id, &event_id, nullptr, nullptr);
  // Answering may drop the last reference to the parameters.
  const std::string event(event_id);
  // A null value stands for an empty reply, as Event has no output arguments. An unknown id gets
  // the same answer and is then ignored by report_event.
  g_dbus_method_invocation_return_value(call.invocation, nullptr);
  report_event(call.clicked, id, event);
}

void handle_event_group(const MenuCall& call) {
  GVariantIter* events = nullptr;
  g_variant_get(call.parameters, "(a(isvu))", &events);
  // Holds copies of the event names, because the originals point into the parameters and the
  // clicks are reported only after the answer.
  std::vector<std::pair<int, std::string>> known;
  GVariantBuilder errors;
  g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
  gint32 id = 0;
  const char* event_id = nullptr;
  GVariant* data = nullptr;
  guint32 timestamp = 0;
  while (g_variant_iter_next(events, "(i&svu)", &id, &event_id, &data, &timestamp)) {
    if (menu_has(id)) {
      known.emplace_back(id, event_id);
    } else {
      // For events on ids 1 and 9, the 9 goes into the reply's error list and the event on 1 is
      // kept for later.
      g_variant_builder_add(&errors, "i", id);
    }
    // Reading a "v" hands out a new reference in each round, which has to be released although the
    // data is not used.
    g_variant_unref(data);
  }
  g_variant_iter_free(events);
  g_dbus_method_invocation_return_value(call.invocation, g_variant_new("(@ai)", g_variant_builder_end(&errors)));
  for (const auto& [known_id, event] : known) report_event(call.clicked, known_id, event);
}

// The menu never changes, so it never needs an update before it shows.
void handle_about_to_show(const MenuCall& call) {
  g_dbus_method_invocation_return_value(call.invocation, g_variant_new("(b)", FALSE));
}

void handle_about_to_show_group(const MenuCall& call) {
  GVariantBuilder none;
  g_variant_builder_init(&none, G_VARIANT_TYPE("ai"));
  GVariantBuilder no_errors;
  g_variant_builder_init(&no_errors, G_VARIANT_TYPE("ai"));
  // Both lists are empty whichever ids were asked about, including ids the menu does not have.
  g_dbus_method_invocation_return_value(call.invocation, g_variant_new("(aiai)", &none, &no_errors));
}

struct Method {
  std::string_view name;
  void (*handle)(const MenuCall& call);
};
constexpr Method kMethods[] = {
    {"GetLayout", handle_get_layout},
    {"GetGroupProperties", handle_get_group_properties},
    {"GetProperty", handle_get_property},
    {"Event", handle_event},
    {"EventGroup", handle_event_group},
    {"AboutToShow", handle_about_to_show},
    {"AboutToShowGroup", handle_about_to_show_group},
};

struct Property {
  std::string_view name;
  // Makes a new value for each read, since GDBus takes over the one it is given.
  GVariant* (*value)();
};
constexpr Property kProperties[] = {
    {"Version", [] { return g_variant_new_uint32(3); }},
    {"TextDirection", [] { return g_variant_new_string("ltr"); }},
    {"Status", [] { return g_variant_new_string("normal"); }},
    {"IconThemePath", [] { return g_variant_new_strv(nullptr, 0); }},
};

}  // namespace

std::unique_ptr<DbusMenu> DbusMenu::export_on(GDBusConnection* bus, ItemClicked clicked) {
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) {
    g_clear_error(&error);
    return nullptr;
  }
  // There is no setter because the properties in the XML are read-only.
  static const GDBusInterfaceVTable vtable = {on_call, on_property, nullptr, {}};
  auto menu = std::unique_ptr<DbusMenu>(new DbusMenu(bus, std::move(clicked)));
  // The object's address is the user data that on_call casts back, so the menu has to exist before
  // it is registered and must stay at that address. The unique_ptr can be moved without changing
  // it.
  menu->object_ = g_dbus_connection_register_object(bus, kPath, g_dbus_node_info_lookup_interface(node, kInterface),
                                                    &vtable, menu.get(), nullptr, nullptr);
  // The registration holds its own reference to the interface description, so the parsed node can
  // go, whether or not registering worked.
  g_dbus_node_info_unref(node);
  // Zero means that registering failed. The menu is then destroyed without unregistering, and the
  // caller gets null.
  if (menu->object_ == 0) return nullptr;
  return menu;
}

DbusMenu::DbusMenu(GDBusConnection* bus, ItemClicked clicked)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), clicked_(std::move(clicked)) {}

DbusMenu::~DbusMenu() {
  // Done while the connection is still referenced. Were the registration left in place, GDBus
  // would go on calling on_call with a pointer to a destroyed object.
  if (object_ != 0) g_dbus_connection_unregister_object(bus_, object_);
  g_object_unref(bus_);
}

void DbusMenu::on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  const std::string_view name = method;
  for (const Method& entry : kMethods) {
    if (entry.name == name) {
      entry.handle(MenuCall{parameters, invocation, static_cast<DbusMenu*>(self)->clicked_});
      return;
    }
  }
  // Reached when a method is declared in the XML but has no row in kMethods. An invocation left
  // unanswered would keep the host waiting.
  g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s", method);
}

GVariant* DbusMenu::on_property(GDBusConnection*, const char*, const char*, const char*, const char* property,
                                GError** error, gpointer) {
  const std::string_view name = property;
  for (const Property& entry : kProperties) {
    if (entry.name == name) return entry.value();
  }
  // A null result must come with the error set, as GDBus turns that error into the reply.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
  return nullptr;
}

}  // namespace kelpa::gtk
