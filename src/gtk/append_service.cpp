/*
 * Serves Append calls on the session bus and holds each one open until the page answers. A valid
 * call gets a numeric id, goes to the page as JSON through handoff_, and stays in waiting_ with a
 * one-shot timer. The page's answer, the timer, a failed handoff and the destructor all end in
 * finish, which removes the entry and sends the reply, so a call is answered once.
 */
#include "gtk/append_service.hpp"

#include "commands/json_writer.hpp"
#include "notes/date_key.hpp"

namespace kelpa::gtk {

namespace {

// The names repeat kAppendInterface and kAppendMethod as literals, so change them together.
constexpr const char* kIntrospection =
    "<node>"
    "  <interface name='dev.kelpa.Capture'>"
    "    <method name='Append'>"
    "      <arg type='s' name='text' direction='in'/>"
    "      <arg type='s' name='dateKey' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

void refuse(GDBusMethodInvocation* invocation, const std::string& message) {
  g_dbus_method_invocation_return_dbus_error(invocation, kAppendFailedError, message.c_str());
}

// Owned by the timer source, whose destroy callback deletes it whether the timer fires or is
// removed early.
struct TimeoutData {
  AppendService* service;
  std::string request_id;
};

}  // namespace

// D-Bus paths allow only letters, digits and underscores between slashes, so "dev.my-app" becomes
// "/dev/my_app/Capture".
std::string append_object_path(std::string_view app_id) {
  std::string path = "/";
  for (char c : app_id) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path + "/Capture";
}

// finish erases the entry it is given, which ends the loop, and removes its timer, which would
// otherwise fire with a pointer to a dead service.
AppendService::~AppendService() {
  while (!waiting_.empty()) finish(waiting_.begin(), "kelpa quit before the text was added.");
  if (bus_ != nullptr) {
    if (registration_ != 0) g_dbus_connection_unregister_object(bus_, registration_);
    g_object_unref(bus_);
  }
}

Status AppendService::export_on(GDBusConnection* bus, const std::string& object_path) {
  if (bus == nullptr) return fail("kelpa is not on the session bus.");
  GError* error = nullptr;
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
  if (node == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    return fail(message);
  }
  static const GDBusInterfaceVTable vtable = {on_method_call, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(bus, object_path.c_str(), node->interfaces[0], &vtable, this,
                                                    nullptr, &error);
  // The registration keeps its own reference to the interface info, so the node can go.
  g_dbus_node_info_unref(node);
  if (registration_ == 0) {
    std::string message = error->message;
    g_error_free(error);
    return fail("kelpa could not offer --append: " + message);
  }
  bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
  return ok_status();
}

void AppendService::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  if (g_strcmp0(method, kAppendMethod) != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "No method %s.",
                                          method);
    return;
  }
  static_cast<AppendService*>(self)->request(parameters, invocation);
}

void AppendService::request(GVariant* parameters, GDBusMethodInvocation* invocation) {
  const gchar* text = nullptr;
  const gchar* date_key = nullptr;
  g_variant_get(parameters, "(&s&s)", &text, &date_key);
  if (!notes::is_valid_date_key(date_key)) return refuse(invocation, "That daily note date is invalid.");

  const std::string id = std::to_string(next_id_++);
  commands::JsonWriter payload;
  payload.begin_object();
  payload.key("requestId").string(id);
  payload.key("dateKey").string(date_key);
  payload.key("text").string(text);
  payload.end_object();

  Waiting waiting;
  waiting.invocation = invocation;
  waiting.timeout = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, kAnswerWaitSeconds, on_timeout, new TimeoutData{this, id},
      [](gpointer data) { delete static_cast<TimeoutData*>(data); });
  // Stored before the handoff, so that an answer arriving during it finds its call.
  waiting_.emplace(id, waiting);
  if (!handoff_(payload.take())) finish(waiting_.find(id), "kelpa's page is not loaded.");
}

gboolean AppendService::on_timeout(gpointer data) {
  auto* timeout = static_cast<TimeoutData*>(data);
  auto& waiting = timeout->service->waiting_;
  if (auto it = waiting.find(timeout->request_id); it != waiting.end()) {
    it->second.timeout = 0;  // this source ends as it returns
    timeout->service->finish(it, "kelpa's panel did not confirm the text in time; look at today's note.");
  }
  return G_SOURCE_REMOVE;
}

// The iterator must point at an entry. The entry is copied out and erased before the reply, and a
// timeout of 0 means no timer is left to remove. No message means success, answered with an empty
// reply.
void AppendService::finish(std::map<std::string, Waiting>::iterator it, const std::optional<std::string>& message) {
  Waiting waiting = it->second;
  waiting_.erase(it);
  if (waiting.timeout != 0) g_source_remove(waiting.timeout);
  if (message) refuse(waiting.invocation, *message);
  else g_dbus_method_invocation_return_value(waiting.invocation, nullptr);
}

// An answer that comes after the timer has already refused the call finds no entry and gets a
// failure back.
Status AppendService::answer(const std::string& request_id, const std::optional<std::string>& message) {
  auto it = waiting_.find(request_id);
  if (it == waiting_.end()) return fail("No append is waiting for that answer.");
  finish(it, message);
  return ok_status();
}

}  // namespace kelpa::gtk
