#pragma once
// The native folder picker the page opens to choose the notebook folder.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace kelpa::gtk {

struct FolderDialogRequest {
  std::string title;         // empty: a default title
  std::string default_path;  // folder to start in; empty or missing: home
};

// Shows the picker over the window holding `near` and calls `done` once,
// with the chosen absolute path or nothing when the user cancelled.
void open_folder_dialog(GtkWidget* near, const FolderDialogRequest& request,
                        std::function<void(std::optional<std::string>)> done);

}  // namespace kelpa::gtk
