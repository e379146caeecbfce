/*
 * Decides where the web view may go and what its context menu offers. Each navigation or
 * new-window request is turned into a NavigationRequest, judged by decide_navigation, and then
 * loaded, passed to `open_external_` or dropped. The view's "create" signal yields no window, and
 * the menu loses its browser items. The handlers are tied to the object's lifetime: connected in
 * the constructor, disconnected in the destructor.
 */
#include "gtk/webview/navigation_policy.hpp"

#include <array>

#include "webview/navigation_rules.hpp"

namespace kelpa::gtk {

NavigationPolicy::NavigationPolicy(WebKitWebView* view, ExternalOpener open_external)
    : view_(view), open_external_(std::move(open_external)) {
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
}

// All three handlers were connected with `this` as their data, so one call removes them; the view
// must still exist here.
NavigationPolicy::~NavigationPolicy() { g_signal_handlers_disconnect_by_data(view_, this); }

gboolean NavigationPolicy::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  // This return also guards the cast below, because a response decision is not a navigation
  // decision and carries no navigation action.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // the default: show what we serve
  auto* self = static_cast<NavigationPolicy*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A missing address is judged as an empty string. The last field is true for requests that would
  // open a new window, such as a link with target="_blank".
  const webview::NavigationRequest request{uri != nullptr ? uri : "", webkit_navigation_action_is_user_gesture(action) != FALSE,
                                  type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION};
  switch (decide_navigation(request)) {
    case webview::NavigationVerdict::kAllow:
      webkit_policy_decision_use(decision);
      break;
    case webview::NavigationVerdict::kOpenExternally:
      // The view drops the navigation, so the page stays where it is while the address opens
      // elsewhere.
      webkit_policy_decision_ignore(decision);
      self->open_external_(std::string(request.uri));
      break;
    case webview::NavigationVerdict::kRefuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  // TRUE tells WebKit the decision was made here; each verdict above has already called use or
  // ignore.
  return TRUE;
}

GtkWidget* NavigationPolicy::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // New windows were already handed to the desktop by the policy above.
  return nullptr;
}

gboolean NavigationPolicy::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                           gpointer) {
  // The panel is not a browser: keep editing and spelling items, drop the
  // ones that navigate, open windows, download or inspect.
  static constexpr std::array kBrowserActions = {
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_STOP,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
  };
  // Walks a copy, because the list belongs to the menu and removing an item changes it under the
  // loop.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* node = items; node != nullptr; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    const auto action = webkit_context_menu_item_get_stock_action(item);
    for (auto browser_action : kBrowserActions) {
      if (action == browser_action) {
        webkit_context_menu_remove(menu, item);
        // The item may be gone once the menu lets go of it, so the search ends here and the outer
        // loop moves on through the copied nodes.
        break;
      }
    }
  }
  // Frees the copied nodes only; the remaining items still belong to the menu. With Back, Reload
  // and Copy, one item is left and the menu shows; with just Back and Reload, none is left and the
  // result is TRUE.
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: show no menu
}

}  // namespace kelpa::gtk
