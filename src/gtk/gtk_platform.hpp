#pragma once
// The platform as GTK on X11 provides it: the panel window, the tray icon,
// events to the page, and the end of the GtkApplication's loop.

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "shell/platform.hpp"

namespace kelpa::gtk {

class GtkPlatform final : public shell::Platform {
 public:
  GtkPlatform(GtkApplication* app, shell::PageEventSink& page_events) : app_(app), page_events_(page_events) {}

  void set_panel_window(shell::WindowHost* window) { window_ = window; }
  void set_tray(shell::TrayHost* tray) { tray_ = tray; }
  void set_page_events(shell::PageEventSink& page_events) { page_events_ = page_events; }

  shell::WindowHost* panel_window() override { return window_; }
  shell::TrayHost* tray() override { return tray_; }
  shell::PageEventSink& page_events() override { return page_events_; }
  // Quitting first lets the page finish (see set_before_quit), then ends
  // the loop; a page that takes longer than a few seconds is not waited for.
  void quit(int exit_status) override;
  void read_clipboard_image(shell::ClipboardImageDone done) override;

  // What runs before the loop ends: it is given the function to call when
  // the page is ready. Empty: quitting ends the loop at once.
  void set_before_quit(std::function<void(std::function<void()> ready)> before_quit) {
    before_quit_ = std::move(before_quit);
  }

  // The status the process ends with, once quit has been asked for.
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  GtkApplication* app_;
  std::reference_wrapper<shell::PageEventSink> page_events_;
  shell::WindowHost* window_ = nullptr;
  shell::TrayHost* tray_ = nullptr;
  std::optional<int> exit_status_;
  std::function<void(std::function<void()> ready)> before_quit_;
  bool quitting_ = false;
};

}  // namespace kelpa::gtk
