#pragma once
// The web view that shows kelpa's page, with everything the page reaches the
// native half through: the page scheme, the asset scheme, the command bridge,
// native events and the link policy.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_table.hpp"
#include "webview/event_relay.hpp"

namespace kelpa::commands {
class CommandRunner;
}

namespace kelpa::gtk {

class KeyRelay;
class NavigationPolicy;
class PageScheme;
class ScriptBridge;

struct PageViewOptions {
  // Lets WebKitWebDriver drive the page (the app's --automation switch).
  bool automation = false;
  // Where external links go; empty means the desktop's default handler.
  std::function<void(const std::string& uri)> open_external;
  // Told of every message from the page (instrumentation for benchmarks
  // and tests); may be empty.
  std::function<void()> on_page_message;
};

class PageView {
 public:
  PageView(commands::CommandDispatcher& dispatcher, PageViewOptions options);
  ~PageView();
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  GtkWidget* widget() const;

  // Sends a native event to every listener of the page; queued until the
  // page has subscribed to it. `payload_json` is one JSON value.
  void emit(std::string_view event, std::string_view payload_json);

  // Lets the page finish what it must before the app ends (a save still
  // inside its pause). `ready` runs once the page is done, or at once when
  // it cannot answer; it may run after this view is gone, so it must not
  // refer to it.
  void prepare_to_quit(std::function<void()> ready);

 private:
  void deliver(const webview::PageEvent& event);
  void page_listens(const std::string& event);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent load_event, gpointer self);
  static gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession* session, gpointer self);

  commands::CommandDispatcher& dispatcher_;
  PageViewOptions options_;
  // File-system commands run on its worker; it is drained first when the
  // view goes, so a save the page started still reaches the disk.
  std::unique_ptr<commands::CommandRunner> runner_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<PageScheme> page_scheme_;
  std::unique_ptr<ScriptBridge> bridge_;
  std::unique_ptr<NavigationPolicy> navigation_;
  std::unique_ptr<KeyRelay> keys_;
  webview::EventRelay events_;
};

}  // namespace kelpa::gtk
