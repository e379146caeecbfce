#pragma once
// Which tray icon kelpa shows. Desktops speak one or both of two tray
// protocols: StatusNotifierItem over D-Bus (KDE, GNOME's AppIndicator
// extension, waybar, XFCE...) and the older XEmbed system tray of X11. Two
// icons must never show, so exactly one is chosen.

namespace kelpa::shell {

enum class TrayProtocol { xembed, status_notifier };

struct StatusNotifierState {
  bool watcher_running = false;   // org.kde.StatusNotifierWatcher has an owner
  bool host_registered = false;   // and a host that draws items listens to it
  bool item_registered = false;   // and it took kelpa's item
};

// The D-Bus item only when a host will draw it; otherwise the XEmbed icon,
// which an X11 tray (or nothing) shows.
TrayProtocol choose_tray_protocol(const StatusNotifierState& state);

}  // namespace kelpa::shell
