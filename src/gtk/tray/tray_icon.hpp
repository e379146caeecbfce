#pragma once
// kelpa's one tray icon, in whichever protocol the desktop draws: the
// StatusNotifierItem while a host shows it, otherwise the XEmbed icon. The
// switch follows the watcher as it comes, goes and restarts.

#include <memory>

#include "gtk/tray/status_notifier_item.hpp"
#include "gtk/tray/xembed_tray_icon.hpp"
#include "shell/platform.hpp"

namespace kelpa::gtk {

class TrayIcon final : public shell::TrayHost {
 public:
  static Result<std::unique_ptr<TrayIcon>> create(shell::ShellEvents& events);
  ~TrayIcon() override;
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The XEmbed icon's rectangle; none while the other icon shows (its host
  // gives the click point with each Activate instead).
  std::optional<shell::PixelRect> icon_rect() override {
    return xembed_ ? xembed_->icon_rect() : std::nullopt;
  }
  // Pending until the session bus says which icon a host draws; then the
  // StatusNotifierItem is shown by its host, or the XEmbed icon says.
  shell::TrayIconState icon_state() override {
    if (undecided_timeout_ != 0) return shell::TrayIconState::pending;
    return xembed_ ? xembed_->icon_state() : shell::TrayIconState::shown;
  }

 private:
  explicit TrayIcon(shell::ShellEvents& events) : events_(events) {}

  static constexpr guint kDecisionPatienceMs = 2000;

  // The XEmbed icon is built when it is to show and dropped when the other
  // one shows: hiding and showing a GtkStatusIcon re-creates its tray window
  // behind GDK's back, which upsets GDK's frame bookkeeping.
  Status use(shell::TrayProtocol protocol);
  void decided();
  static gboolean on_undecided(gpointer self);

  shell::ShellEvents& events_;
  std::unique_ptr<XEmbedTrayIcon> xembed_;
  std::unique_ptr<StatusNotifierItem> item_;
  guint undecided_timeout_ = 0;
};

}  // namespace kelpa::gtk
