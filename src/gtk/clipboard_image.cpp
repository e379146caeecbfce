#include "gtk/clipboard_image.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/clipboard_relay.hpp"

namespace kelpa::gtk {

namespace {

// One read: its own requestor window asks for the targets, then for the best
// image among them. GTK's shared clipboard window fails every large
// (incremental) transfer after its first one, so each read takes a fresh one.
struct Read {
  GtkWidget* requestor = nullptr;
  shell::ClipboardImageDone done;
  std::string mime_type;  // empty while the targets are asked for
};

gboolean destroy_requestor(gpointer widget) {
  gtk_widget_destroy(GTK_WIDGET(widget));
  g_object_unref(widget);
  return G_SOURCE_REMOVE;
}

void finish(Read* pending, std::optional<shell::ClipboardImage> image) {
  std::unique_ptr<Read> read(pending);
  g_signal_handlers_disconnect_by_data(read->requestor, pending);
  // Not from inside its own signal: GTK is still using it.
  g_idle_add(destroy_requestor, read->requestor);
  read->done(std::move(image));
}

std::vector<std::string> target_names(GtkSelectionData* data) {
  std::vector<std::string> names;
  GdkAtom* atoms = nullptr;
  gint count = 0;
  if (!gtk_selection_data_get_targets(data, &atoms, &count)) return names;
  for (gint i = 0; i < count; ++i) {
    gchar* name = gdk_atom_name(atoms[i]);
    if (name != nullptr) names.emplace_back(name);
    g_free(name);
  }
  g_free(atoms);
  return names;
}

void on_received(GtkWidget* requestor, GtkSelectionData* data, guint, gpointer pending) {
  auto* read = static_cast<Read*>(pending);
  if (read->mime_type.empty()) {
    auto best = shell::best_clipboard_image_type(target_names(data));
    if (!best) return finish(read, std::nullopt);
    read->mime_type = *best;
    if (!gtk_selection_convert(requestor, GDK_SELECTION_CLIPBOARD, gdk_atom_intern(best->c_str(), FALSE),
                               GDK_CURRENT_TIME)) {
      finish(read, std::nullopt);
    }
    return;
  }
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  if (bytes == nullptr || length <= 0) return finish(read, std::nullopt);
  std::string mime_type = read->mime_type;
  finish(read, shell::ClipboardImage{std::vector<std::uint8_t>(bytes, bytes + length), std::move(mime_type)});
}

gboolean run_job(gpointer job) {
  (*static_cast<std::function<void()>*>(job))();
  return G_SOURCE_REMOVE;
}

void delete_job(gpointer job) { delete static_cast<std::function<void()>*>(job); }

}  // namespace

void read_clipboard_image(shell::ClipboardImageDone done) {
  if (gdk_display_get_default() == nullptr) {
    done(std::nullopt);
    return;
  }
  GtkWidget* requestor = gtk_invisible_new();
  g_object_ref_sink(requestor);
  auto* read = new Read{requestor, std::move(done), {}};
  g_signal_connect(requestor, "selection-received", G_CALLBACK(on_received), read);
  if (!gtk_selection_convert(requestor, GDK_SELECTION_CLIPBOARD, gdk_atom_intern_static_string("TARGETS"),
                             GDK_CURRENT_TIME)) {
    finish(read, std::nullopt);
  }
}

void post_to_main_loop(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), delete_job);
}

}  // namespace kelpa::gtk
