#pragma once
// The tray icon's menu as StatusNotifierItem hosts read it: the
// com.canonical.dbusmenu interface at /MenuBar, holding "Show kelpa" and
// "Quit kelpa". The host draws the menu itself from the layout; a click comes
// back as an Event and is reported with the shell's id of the item.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string_view>

namespace kelpa::gtk {

class DbusMenu {
 public:
  static constexpr const char* kPath = "/MenuBar";

  using ItemClicked = std::function<void(std::string_view item_id)>;

  // Null when the object cannot be exported on `bus`.
  static std::unique_ptr<DbusMenu> export_on(GDBusConnection* bus, ItemClicked clicked);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

 private:
  DbusMenu(GDBusConnection* bus, ItemClicked clicked);

  static void on_call(GDBusConnection*, const char* sender, const char* path, const char* interface,
                      const char* method, GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* on_property(GDBusConnection*, const char* sender, const char* path, const char* interface,
                               const char* property, GError** error, gpointer self);

  GDBusConnection* bus_;
  ItemClicked clicked_;
  guint object_ = 0;
};

}  // namespace kelpa::gtk
