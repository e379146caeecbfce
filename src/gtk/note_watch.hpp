#pragma once
// Watches the note on screen for changes other programs make (a sync, an
// editor), through GIO's file monitor (inotify). Every change is passed on;
// the page tells its own saves apart by the note's version.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace kelpa::gtk {

class NoteWatch {
 public:
  using Changed = std::function<void(const std::string& file_path)>;

  explicit NoteWatch(Changed changed) : changed_(std::move(changed)) {}
  ~NoteWatch();
  NoteWatch(const NoteWatch&) = delete;
  NoteWatch& operator=(const NoteWatch&) = delete;

  // Watches this file from now on, in place of the one before.
  void watch(const std::string& file_path);

 private:
  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self);
  void stop();

  Changed changed_;
  std::string path_;
  GFileMonitor* monitor_ = nullptr;
};

}  // namespace kelpa::gtk
