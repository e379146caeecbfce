#pragma once
// Keeps the web view on its page: navigations elsewhere are refused, new
// windows are never created, and external links the user follows go to
// `open_external`.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace kelpa::gtk {

using ExternalOpener = std::function<void(const std::string& uri)>;

class NavigationPolicy {
 public:
  NavigationPolicy(WebKitWebView* view, ExternalOpener open_external);
  ~NavigationPolicy();
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);

  WebKitWebView* view_;
  ExternalOpener open_external_;
};

}  // namespace kelpa::gtk
