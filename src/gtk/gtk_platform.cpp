#include "gtk/gtk_platform.hpp"

#include <memory>

#include "gtk/clipboard_image.hpp"

namespace kelpa::gtk {

namespace {

// How long quitting waits for the page: long enough for a save to reach the
// disk, short enough that logging out is not held up by a page that hangs.
constexpr guint kQuitPatienceMs = 3000;

// Ends the application's loop once, whichever comes first: the page being
// ready or the patience running out. Shared by both, and by nothing that
// may be gone by then.
struct LoopEnd {
  explicit LoopEnd(GApplication* application) : app(G_APPLICATION(g_object_ref(application))) {}
  ~LoopEnd() { g_object_unref(app); }
  LoopEnd(const LoopEnd&) = delete;
  LoopEnd& operator=(const LoopEnd&) = delete;

  void operator()() {
    if (ended) return;
    ended = true;
    g_application_quit(app);
  }

  GApplication* app;
  bool ended = false;
};

}  // namespace

void GtkPlatform::read_clipboard_image(shell::ClipboardImageDone done) {
  gtk::read_clipboard_image(std::move(done));
}

void GtkPlatform::quit(int exit_status) {
  if (!exit_status_) exit_status_ = exit_status;
  if (!before_quit_) {
    g_application_quit(G_APPLICATION(app_));
    return;
  }
  // Asked again while the page finishes (a second Ctrl+Q or SIGTERM): the
  // patience already bounds the wait.
  if (quitting_) return;
  quitting_ = true;
  auto end = std::make_shared<LoopEnd>(G_APPLICATION(app_));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kQuitPatienceMs,
      [](gpointer data) -> gboolean {
        (**static_cast<std::shared_ptr<LoopEnd>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<LoopEnd>(end), [](gpointer data) { delete static_cast<std::shared_ptr<LoopEnd>*>(data); });
  before_quit_([end] { (*end)(); });
}

}  // namespace kelpa::gtk
