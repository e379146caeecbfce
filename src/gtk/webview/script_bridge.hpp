#pragma once
// The page's calls to the native side other than commands (those take the
// page scheme's invoke route): a script message handler with reply for
// events, links and the folder dialog. Each message is an object {kind, ...};
// arguments and answers travel as JSON text. Only the page on kelpa's own
// origin is answered.

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "gtk/folder_dialog.hpp"

namespace kelpa::gtk {

// What the bridge does with the page's requests.
struct BridgeHooks {
  std::function<void(const std::string& event)> listen;
  std::function<void(const std::string& event)> unlisten;
  std::function<void(const std::string& uri)> open_external;
  std::function<void()> observe;  // told of every message from the page; may be empty
};

class ScriptBridge {
 public:
  ScriptBridge(WebKitUserContentManager* content, WebKitWebView* view, BridgeHooks hooks);
  ~ScriptBridge();
  ScriptBridge(const ScriptBridge&) = delete;
  ScriptBridge& operator=(const ScriptBridge&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                             gpointer self);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void open_folder_dialog(const std::string& options_json, JSCValue* message, WebKitScriptMessageReply* reply);

  WebKitUserContentManager* content_;
  WebKitWebView* view_;
  BridgeHooks hooks_;
  bool dialog_open_ = false;
};

}  // namespace kelpa::gtk
