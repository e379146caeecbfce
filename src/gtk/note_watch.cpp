#include "gtk/note_watch.hpp"

namespace kelpa::gtk {

NoteWatch::~NoteWatch() { stop(); }

void NoteWatch::stop() {
  if (monitor_ == nullptr) return;
  g_signal_handlers_disconnect_by_data(monitor_, this);
  g_file_monitor_cancel(monitor_);
  g_object_unref(monitor_);
  monitor_ = nullptr;
}

void NoteWatch::watch(const std::string& file_path) {
  if (monitor_ != nullptr && file_path == path_) return;
  stop();
  path_ = file_path;
  GFile* file = g_file_new_for_path(file_path.c_str());
  // With moves reported as such, an editor that saves by renaming a new
  // file over the note is seen as a change of the note.
  monitor_ = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
  g_object_unref(file);
  if (monitor_ == nullptr) return;  // the page still checks whenever the panel is shown
  g_signal_connect(monitor_, "changed", G_CALLBACK(&NoteWatch::on_changed), this);
}

void NoteWatch::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
  switch (event) {
    // A plain write reports its end; the page reads the note once then.
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
    case G_FILE_MONITOR_EVENT_RENAMED: {
      auto* watch = static_cast<NoteWatch*>(self);
      watch->changed_(watch->path_);
      break;
    }
    default:
      break;
  }
}

}  // namespace kelpa::gtk
