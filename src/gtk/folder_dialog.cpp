#include "gtk/folder_dialog.hpp"

#include <utility>

#include "gtk/wayland/layer_keyboard.hpp"
#include "gtk/x11/server_time.hpp"

namespace kelpa::gtk {
namespace {

struct PendingDialog {
  GtkFileChooserNative* dialog;
  GtkWindow* parent;  // weak: cleared if the window goes away first
  GtkWidget* near;    // weak, likewise
  std::function<void(std::optional<std::string>)> done;
};

// The dialog's own window took the keyboard; the window manager does not hand
// it back to a keep-above, skip-taskbar panel by itself, so ask for it with a
// fresh server time (older requests are ignored as focus stealing).
void give_focus_back(GtkWindow* parent, GtkWidget* near) {
  if (parent == nullptr) return;
  come_forward_after_dialog(parent);
  if (!gtk_widget_get_visible(GTK_WIDGET(parent))) return;
  gtk_window_present_with_time(parent, x11_server_time(gtk_widget_get_window(GTK_WIDGET(parent))));
  if (near != nullptr) gtk_widget_grab_focus(near);
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  auto done = std::move(pending->done);
  GtkWindow* parent = pending->parent;
  GtkWidget* near = pending->near;
  if (parent != nullptr) g_object_remove_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&pending->parent));
  if (near != nullptr) g_object_remove_weak_pointer(G_OBJECT(near), reinterpret_cast<gpointer*>(&pending->near));
  g_object_unref(pending->dialog);
  delete pending;
  give_focus_back(parent, near);
  done(std::move(chosen));
}

std::string starting_folder(const std::string& default_path) {
  if (!default_path.empty() && g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) return default_path;
  return g_get_home_dir();
}

}  // namespace

void open_folder_dialog(GtkWidget* near, const FolderDialogRequest& request,
                        std::function<void(std::optional<std::string>)> done) {
  GtkWindow* parent = nullptr;
  if (near != nullptr) {
    GtkWidget* top = gtk_widget_get_toplevel(near);
    if (gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) parent = GTK_WINDOW(top);
  }
  const std::string title = request.title.empty() ? "Choose a folder" : request.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                             "_Select", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  // Without a current folder the chooser opens on "Recent", where Select
  // stays disabled.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), starting_folder(request.default_path).c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  auto* pending = new PendingDialog{dialog, parent, near, std::move(done)};
  if (parent != nullptr) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&pending->parent));
  if (near != nullptr) g_object_add_weak_pointer(G_OBJECT(near), reinterpret_cast<gpointer*>(&pending->near));
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  step_back_for_dialog(parent);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kelpa::gtk
