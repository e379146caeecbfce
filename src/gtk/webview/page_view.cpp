/*
 * Builds the web view and joins it to the native side, then keeps it supplied with events and
 * reloads it if its process dies. The constructor creates the context, content manager and view,
 * attaches the command runner, schemes, bridge and policies, and only then loads the page. Events
 * go out through emit, and `events_` decides what is due now and what waits for a subscription; a
 * new page or a lost process resets that state. The destructor drains the runner before it takes
 * anything apart.
 */
#include "gtk/webview/page_view.hpp"

#include "gtk/webview/asset_scheme.hpp"
#include "commands/command_runner.hpp"
#include "gtk/clipboard_image.hpp"
#include "gtk/default_opener.hpp"
#include "gtk/webview/key_relay.hpp"
#include "gtk/webview/navigation_policy.hpp"
#include "gtk/webview/page_scheme.hpp"
#include "gtk/webview/runtime_script.hpp"
#include "gtk/webview/script_bridge.hpp"
#include "gtk/webview/web_context.hpp"
#include "commands/json_writer.hpp"
#include "webview/navigation_rules.hpp"

namespace kelpa::gtk {

PageView::PageView(commands::CommandDispatcher& dispatcher, PageViewOptions options)
    : dispatcher_(dispatcher), options_(std::move(options)) {
  // Filled in before anything copies it: the navigation policy and the script bridge both receive
  // this same opener.
  if (!options_.open_external) options_.open_external = open_in_default_handler;

  context_ = create_page_context(options_.automation);
  content_ = webkit_user_content_manager_new();
  WebKitUserScript* runtime =
      webkit_user_script_new(std::string(page_runtime_script()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, runtime);
  // The content manager holds its own reference to the script.
  webkit_user_script_unref(runtime);

  // These three properties can be set only at construction, so the context and content manager
  // have to exist first.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content_,
                                       "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  // A new widget has a floating reference. Sinking it gives this object a reference of its own, so
  // the view survives removal from its container until the destructor lets go.
  g_object_ref_sink(view_);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // A small panel of text draws fast enough on the CPU; GPU compositing
  // would keep about 60 MiB of buffers alive for the life of the process.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_webgl(settings, FALSE);
  // There is only ever one page, so nothing to keep for going back.
  webkit_settings_set_enable_page_cache(settings, FALSE);

  // Answers from the worker come back through the main loop.
  runner_ = std::make_unique<commands::CommandRunner>(dispatcher_, post_to_main_loop);
  // Needs both the runner and the view: commands run on the first, and requests are accepted only
  // from the second.
  page_scheme_ = std::make_unique<PageScheme>(*runner_, view_, options_.on_page_message);
  page_scheme_->register_on(context_);
  register_asset_scheme(context_);

  auto open_external = options_.open_external;
  navigation_ = std::make_unique<NavigationPolicy>(view_, open_external);
  // Subscribing goes through page_listens because it may release queued events that must be
  // delivered at once; unsubscribing only updates the relay.
  bridge_ = std::make_unique<ScriptBridge>(
      content_, view_,
      BridgeHooks{[this](const std::string& event) { page_listens(event); },
                  [this](const std::string& event) { events_.unlisten(event); }, open_external,
                  options_.on_page_message});

  keys_ = std::make_unique<KeyRelay>(GTK_WIDGET(view_));

  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  if (options_.automation) g_signal_connect(context_, "automation-started", G_CALLBACK(on_automation_started), this);

  // Loading comes last, so the schemes, the bridge and the signal handlers are in place before the
  // page makes its first request.
  webkit_web_view_load_uri(view_, std::string(webview::kPageAddress).c_str());
}

PageView::~PageView() {
  // Answers still due reach the page while it is there to take them.
  runner_->drain();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(context_, this);
  // These helpers go while the view and content manager are still referenced; the bridge's
  // destructor, for one, unregisters its handler from the content manager.
  bridge_.reset();
  navigation_.reset();
  keys_.reset();
  g_object_unref(view_);
  g_object_unref(content_);
  g_object_unref(context_);
}

GtkWidget* PageView::widget() const { return GTK_WIDGET(view_); }

void PageView::emit(std::string_view event, std::string_view payload_json) {
  // The relay returns the events that can be sent now, which may be none.
  for (const webview::PageEvent& due : events_.emit(std::string(event), std::string(payload_json))) deliver(due);
}

void PageView::page_listens(const std::string& event) {
  for (const webview::PageEvent& due : events_.listen(event)) deliver(due);
}

void PageView::deliver(const webview::PageEvent& event) {
  // The payload crosses as a string literal parsed on the page, so no text
  // of it can become part of the script.
  const std::string script = "window.__kelpa&&window.__kelpa.__deliver(" + commands::json_quote(event.name) + ",JSON.parse(" +
                             commands::json_quote(event.payload_json.empty() ? "null" : event.payload_json) + "));";
  // No callback is given, so a script error on the page goes unreported here.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

namespace {

// Takes ownership of the heap-allocated callback, so it is freed however the call ended. It uses
// nothing of the PageView, which may be gone by now.
void on_prepared_to_quit(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void()>> ready(static_cast<std::function<void()>*>(data));
  GError* error = nullptr;
  // The answer carries nothing; a page that failed or never loaded is as
  // ready as it will get.
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  (*ready)();
}

}  // namespace

void PageView::prepare_to_quit(std::function<void()> ready) {
  static constexpr char kBody[] = "return await window.__kelpa.__prepareToQuit();";
  // The body is awaited on the page, so the callback runs only once that promise settles or the
  // call fails. The length of -1 marks the body as null-terminated.
  webkit_web_view_call_async_javascript_function(view_, kBody, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_prepared_to_quit, new std::function<void()>(std::move(ready)));
}

void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, gpointer self) {
  // Commit is the point where the new document replaces the old one, whose listeners no longer
  // exist. The first load passes through here too.
  if (load_event == WEBKIT_LOAD_COMMITTED) static_cast<PageView*>(self)->events_.page_replaced();
}

gboolean PageView::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
  // The notes are on disk; a fresh page picks up where the user was.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    // The subscriptions died with the process, so the relay is told now, without waiting for the
    // new page to commit. A process ended through the API is left as it is.
    static_cast<PageView*>(self)->events_.page_replaced();
    webkit_web_view_load_uri(view, std::string(webview::kPageAddress).c_str());
  }
  return FALSE;
}

void PageView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  // The driver service matches this name and version against the capabilities a test session asks
  // for.
  webkit_application_info_set_name(info, "kelpa");
  webkit_application_info_set_version(info, 0, 1, 1);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

// Hands the session the existing view instead of a new one; WebKit accepts it because it was
// constructed as controlled by automation.
WebKitWebView* PageView::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<PageView*>(self)->view_;
}

}  // namespace kelpa::gtk
