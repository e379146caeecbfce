/*
 * Receives the page's script messages and replies to each. WebKit's signal enters at on_message,
 * and handle checks the sender and the message's shape before acting on its kind: subscriptions
 * and links go to the hooks, and a folder request opens a dialog. Most replies are sent before
 * handle returns; the dialog's waits for the user, so its reply object and script context are kept
 * referenced, and `dialog_open_` allows one dialog at a time.
 */
#include "gtk/webview/script_bridge.hpp"

#include <simdjson.h>

#include "gtk/webview/runtime_script.hpp"
#include "commands/json_writer.hpp"
#include "webview/navigation_rules.hpp"

namespace kelpa::gtk {
namespace {

// A string property of the message object, or nothing.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  // A missing property arrives as undefined, so it gives nothing, just like a value of another
  // type.
  if (value != nullptr && jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  if (value != nullptr) g_object_unref(value);
  return text;
}

void answer(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json) {
  // The value is a script string holding JSON text: "null" reaches the page as four characters,
  // not as a null.
  JSCValue* value = jsc_value_new_string(context, json.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

void reject(WebKitScriptMessageReply* reply, const std::string& message) {
  webkit_script_message_reply_return_error_message(reply, message.c_str());
}

// The folder dialog options {title, defaultPath}; other keys are ignored.
FolderDialogRequest parse_dialog_options(const std::string& json) {
  FolderDialogRequest request;
  simdjson::ondemand::parser parser;
  // simdjson may read past the end of its input, so the text is copied into a padded buffer.
  simdjson::padded_string padded(json);
  simdjson::ondemand::document doc;
  // Unreadable options are not an error: the request keeps its defaults and the dialog still
  // opens.
  if (parser.iterate(padded).get(doc) != simdjson::SUCCESS) return request;
  simdjson::ondemand::object object;
  if (doc.get_object().get(object) != simdjson::SUCCESS) return request;
  for (auto field : object) {
    std::string_view key;
    if (field.unescaped_key().get(key) != simdjson::SUCCESS) break;
    std::string_view text;
    // A value that is not a string is skipped and the rest still count:
    // {"title":5,"defaultPath":"/a"} sets only the path. A broken key ends the loop but keeps what
    // was read before it.
    if (field.value().get_string().get(text) != simdjson::SUCCESS) continue;
    if (key == "title") request.title = std::string(text);
    if (key == "defaultPath") request.default_path = std::string(text);
  }
  return request;
}

}  // namespace

ScriptBridge::ScriptBridge(WebKitUserContentManager* content, WebKitWebView* view, BridgeHooks hooks)
    : content_(content), view_(view), hooks_(std::move(hooks)) {
  // Connected before the handler is registered, so no message can arrive with nobody listening.
  // The part after "::" limits the signal to this handler's name.
  g_signal_connect(content_, (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
                   G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kBridgeHandlerName, nullptr);
}

ScriptBridge::~ScriptBridge() {
  webkit_user_content_manager_unregister_script_message_handler(content_, kBridgeHandlerName);
  g_signal_handlers_disconnect_by_data(content_, this);
}

gboolean ScriptBridge::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer self) {
  static_cast<ScriptBridge*>(self)->handle(message, reply);
  return TRUE;
}

void ScriptBridge::handle(JSCValue* message, WebKitScriptMessageReply* reply) {
  // The web view never leaves the page (see NavigationPolicy), so its
  // address tells whether the page on kelpa's origin sent this.
  const char* uri = webkit_web_view_get_uri(view_);
  if (uri == nullptr || !webview::is_page_address(uri)) {
    reject(reply, "kelpa only answers its own page.");
    return;
  }
  if (!jsc_value_is_object(message)) {
    reject(reply, "kelpa could not read the request from the page.");
    return;
  }
  // Messages of an unknown kind are counted too, but not those refused above.
  if (hooks_.observe) hooks_.observe();
  const auto kind = string_property(message, "kind");
  JSCContext* context = jsc_value_get_context(message);

  // A missing kind equals none of these strings and falls through to the rejection at the end.
  if (kind == "listen" || kind == "unlisten") {
    const auto event = string_property(message, "event");
    if (!event) {
      reject(reply, "kelpa could not read the request from the page.");
      return;
    }
    // The reply goes first because the listen hook may send queued events to the page straight
    // away.
    answer(reply, context, "null");
    if (kind == "listen") {
      hooks_.listen(*event);
    } else {
      hooks_.unlisten(*event);
    }
    return;
  }
  if (kind == "open-url") {
    const auto url = string_property(message, "url");
    // The link is checked here as well, whatever the page's own script has decided, before it
    // leaves for the desktop.
    if (!url || !webview::is_external_link(*url)) {
      reject(reply, "kelpa opens only web, mail and telephone links.");
      return;
    }
    hooks_.open_external(*url);
    answer(reply, context, "null");
    return;
  }
  if (kind == "folder-dialog") {
    // Without args the dialog opens with default options.
    open_folder_dialog(string_property(message, "args").value_or("{}"), message, reply);
    return;
  }
  reject(reply, "kelpa could not read the request from the page.");
}

void ScriptBridge::open_folder_dialog(const std::string& options_json, JSCValue* message,
                                      WebKitScriptMessageReply* reply) {
  if (dialog_open_) {
    reject(reply, "The folder dialog is already open.");
    return;
  }
  dialog_open_ = true;
  // The context and reply are only borrowed from the signal, and the dialog outlasts this call, so
  // each gets a reference that the callback drops after answering.
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(reply);
  // The qualified name reaches the free function; unqualified, it would find this method.
  kelpa::gtk::open_folder_dialog(GTK_WIDGET(view_), parse_dialog_options(options_json),
                                 [this, context, reply](std::optional<std::string> chosen) {
                                   // Cleared whether or not a folder was chosen, so the dialog can
                                   // be opened again. A chosen path is answered as a quoted JSON
                                   // string, and no choice as null.
                                   dialog_open_ = false;
                                   answer(reply, context, chosen ? commands::json_quote(*chosen) : "null");
                                   webkit_script_message_reply_unref(reply);
                                   g_object_unref(context);
                                 });
}

}  // namespace kelpa::gtk
