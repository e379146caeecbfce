#pragma once
// kelpa's StatusNotifierItem: the tray icon as KDE, GNOME's AppIndicator
// extension, waybar, XFCE and most other panels draw it, over the session
// bus, with its two-item menu over com.canonical.dbusmenu (DbusMenu).
//
// The item registers with org.kde.StatusNotifierWatcher whenever one runs
// (again after the panel restarts), and reports whether a host draws it, so
// the app can hide the XEmbed icon meanwhile and never show two.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtk/tray/dbus_menu.hpp"
#include "gtk/tray/icon_drawing.hpp"
#include "shell/platform.hpp"
#include "shell/tray_choice.hpp"

namespace kelpa::gtk {

class StatusNotifierItem {
 public:
  struct Hooks {
    shell::ShellEvents* events = nullptr;
    // Called each time the protocol to show is known anew: once the watcher
    // is found missing, or has answered whether a host draws the item.
    std::function<void(shell::TrayProtocol)> protocol_changed;
  };

  // Null when there is no session bus: the XEmbed icon is then the only one.
  static std::unique_ptr<StatusNotifierItem> create(Hooks hooks, std::vector<IconPixmap> pixmaps,
                                                    std::string icon_name);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  shell::TrayProtocol protocol() const { return shell::choose_tray_protocol(state_); }

 private:
  StatusNotifierItem(GDBusConnection* bus, Hooks hooks, std::vector<IconPixmap> pixmaps, std::string icon_name);

  bool export_objects();
  void set_state(shell::StatusNotifierState state, bool settled);
  void register_with_watcher();
  void ask_host_registered();

  static void on_name_acquired(GDBusConnection*, const char* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const char* name, const char* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const char* name, gpointer self);
  static void on_watcher_signal(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                const char* signal, GVariant* parameters, gpointer self);
  static void on_item_call(GDBusConnection*, const char* sender, const char* path, const char* interface,
                           const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self);
  static GVariant* on_item_property(GDBusConnection*, const char* sender, const char* path, const char* interface,
                                    const char* property, GError** error, gpointer self);

  GVariant* pixmap_variant() const;

  GDBusConnection* bus_;
  Hooks hooks_;
  std::vector<IconPixmap> pixmaps_;
  std::string icon_name_;
  std::string bus_name_;
  shell::StatusNotifierState state_;
  GCancellable* cancellable_;
  guint item_object_ = 0;
  std::unique_ptr<DbusMenu> menu_;
  guint own_name_ = 0;
  guint watch_watcher_ = 0;
  guint host_signals_ = 0;
  // Counts registrations, so an answer to one the watcher's restart made
  // stale is dropped.
  unsigned registration_ = 0;
};

}  // namespace kelpa::gtk
