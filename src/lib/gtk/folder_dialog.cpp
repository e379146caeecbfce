/*
 * Shows the native folder chooser and hands the outcome to a callback. open_folder_dialog doesn't
 * wait for the answer: the dialog and the callback are kept in a heap-allocated PendingDialog
 * until the response signal, where on_response releases both and reports the chosen path, or
 * nullopt when there is none.
 */
#include "lib/gtk/folder_dialog.hpp"

#include <utility>

namespace kelpa::gtk {
namespace {

struct PendingDialog {
  GtkFileChooserNative* dialog;
  std::function<void(std::optional<std::string>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  // pending is deleted before the callback runs, so the function is moved out first; otherwise the
  // delete would destroy it too.
  auto done = std::move(pending->done);
  g_object_unref(pending->dialog);
  delete pending;
  done(std::move(chosen));
}

// A default path that is empty, gone or not a folder falls back to the home directory.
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
    // gtk_widget_get_toplevel returns the topmost ancestor even when that is no window, hence both
    // checks; if they fail, the dialog has no parent.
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
  auto* pending = new PendingDialog{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace kelpa::gtk
