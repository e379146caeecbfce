#pragma once
// The platform as GTK on X11 provides it: the panel window, the tray icon,
// events to the page, and the end of the GtkApplication's loop.

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "lib/platform.hpp"

namespace kelpa::gtk {

class GtkPlatform final : public Platform {
 public:
  GtkPlatform(GtkApplication* app, PageEventSink& page_events) : app_(app), page_events_(page_events) {}

  void set_main_window(WindowHost* window) { window_ = window; }
  void set_tray(TrayHost* tray) { tray_ = tray; }
  void set_page_events(PageEventSink& page_events) { page_events_ = page_events; }

  WindowHost* main_window() override { return window_; }
  TrayHost* tray() override { return tray_; }
  PageEventSink& page_events() override { return page_events_; }
  void quit(int exit_status) override;

  // The status the process ends with, once quit has been asked for.
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  GtkApplication* app_;
  std::reference_wrapper<PageEventSink> page_events_;
  WindowHost* window_ = nullptr;
  TrayHost* tray_ = nullptr;
  std::optional<int> exit_status_;
};

}  // namespace kelpa::gtk
