#include "gtk/clipboard_image.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/clipboard_relay.hpp"

namespace kelpa::gtk {

namespace {

struct Request {
  shell::ClipboardImageDone done;
  std::string mime_type;
};

void on_contents(GtkClipboard*, GtkSelectionData* data, gpointer pending) {
  std::unique_ptr<Request> request(static_cast<Request*>(pending));
  gint length = 0;
  const guchar* bytes = data != nullptr ? gtk_selection_data_get_data_with_length(data, &length) : nullptr;
  if (bytes == nullptr || length <= 0) {
    request->done(std::nullopt);
    return;
  }
  request->done(shell::ClipboardImage{std::vector<std::uint8_t>(bytes, bytes + length), request->mime_type});
}

void on_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer pending) {
  std::unique_ptr<Request> request(static_cast<Request*>(pending));
  std::vector<std::string> targets;
  for (gint i = 0; atoms != nullptr && i < count; ++i) {
    gchar* name = gdk_atom_name(atoms[i]);
    if (name != nullptr) targets.emplace_back(name);
    g_free(name);
  }
  auto best = shell::best_clipboard_image_type(targets);
  if (!best) {
    request->done(std::nullopt);
    return;
  }
  request->mime_type = *best;
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern(best->c_str(), FALSE), on_contents, request.release());
}

gboolean run_job(gpointer job) {
  (*static_cast<std::function<void()>*>(job))();
  return G_SOURCE_REMOVE;
}

void delete_job(gpointer job) { delete static_cast<std::function<void()>*>(job); }

}  // namespace

void read_clipboard_image(shell::ClipboardImageDone done) {
  GdkDisplay* display = gdk_display_get_default();
  GtkClipboard* clipboard =
      display != nullptr ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
  if (clipboard == nullptr) {
    done(std::nullopt);
    return;
  }
  gtk_clipboard_request_targets(clipboard, on_targets, new Request{std::move(done), {}});
}

void post_to_main_loop(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), delete_job);
}

}  // namespace kelpa::gtk
