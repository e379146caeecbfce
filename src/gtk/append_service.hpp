#pragma once
// `kelpa --append` from another process reaches the running kelpa as a call
// of Append(text, dateKey) on an object beside its application object on the
// session bus. The text goes to the page, which alone knows the notebook
// folder and whether the day is on screen; the call is answered once the
// page says the text is on disk, or with the page's message why it is not.

#include <gio/gio.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::gtk {

inline constexpr const char* kAppendInterface = "dev.kelpa.Capture";
inline constexpr const char* kAppendMethod = "Append";
// The D-Bus error a refused append answers with; its message is the user's.
inline constexpr const char* kAppendFailedError = "dev.kelpa.Capture.Failed";

// The object's path for an application id: "/dev/kelpa/Kelpa/Capture".
std::string append_object_path(std::string_view app_id);

class AppendService {
 public:
  // Hands a request to the page as the append event's JSON payload; false
  // when there is no page to hand it to.
  using Handoff = std::function<bool(const std::string& payload_json)>;

  // How long a request waits for the page's answer: long enough for a page
  // that is still loading after a cold start.
  static constexpr guint kAnswerWaitSeconds = 60;

  explicit AppendService(Handoff handoff) : handoff_(std::move(handoff)) {}
  // Calls still waiting are answered with a failure.
  ~AppendService();
  AppendService(const AppendService&) = delete;
  AppendService& operator=(const AppendService&) = delete;

  Status export_on(GDBusConnection* bus, const std::string& object_path);

  // The page's answer: null message when the text is on disk.
  Status answer(const std::string& request_id, const std::optional<std::string>& message);

 private:
  struct Waiting {
    GDBusMethodInvocation* invocation = nullptr;
    guint timeout = 0;
  };

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static gboolean on_timeout(gpointer data);
  void request(GVariant* parameters, GDBusMethodInvocation* invocation);
  void finish(std::map<std::string, Waiting>::iterator it, const std::optional<std::string>& message);

  Handoff handoff_;
  GDBusConnection* bus_ = nullptr;
  guint registration_ = 0;
  unsigned long long next_id_ = 1;
  std::map<std::string, Waiting> waiting_;
};

}  // namespace kelpa::gtk
