#pragma once
// The desktop's GlobalShortcuts portal (org.freedesktop.portal.Desktop on the
// session bus): binds kelpa's one shortcut "toggle-panel" and reports each
// press. Every call answers at once with a Request object whose Response
// signal carries the outcome, perhaps after the user confirmed a dialog.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/shortcut/portal_shortcut.hpp"

namespace kelpa::gtk {

class GlobalShortcutsPortal final : public shell::ShortcutPortal {
 public:
  // Null without a session bus. `pressed` runs once per press.
  static std::unique_ptr<GlobalShortcutsPortal> create(std::string app_id, std::function<void()> pressed);
  ~GlobalShortcutsPortal() override;
  GlobalShortcutsPortal(const GlobalShortcutsPortal&) = delete;
  GlobalShortcutsPortal& operator=(const GlobalShortcutsPortal&) = delete;

  // Closes the session kelpa bound before, then binds `trigger` in a new one.
  // A newer bind drops the answer of an older one that is still open.
  void bind(const std::string& trigger, std::function<void(shell::PortalOutcome)> done) override;

 private:
  struct Attempt;

  GlobalShortcutsPortal(GDBusConnection* bus, std::string app_id, std::function<void()> pressed);

  void register_app_id();
  void close_session();
  void create_session(std::shared_ptr<Attempt> attempt);
  // Asks what the desktop already holds for kelpa, and binds only when that
  // is not what is asked for.
  void list_shortcuts(std::shared_ptr<Attempt> attempt);
  void bind_shortcuts(std::shared_ptr<Attempt> attempt);
  void finish(const std::shared_ptr<Attempt>& attempt, shell::PortalOutcome outcome);
  // Calls `method` expecting a Request path back, and hands the Response's
  // code and results to `answered`; a failed call hands the failure.
  void request(const std::shared_ptr<Attempt>& attempt, const char* method, GVariant* parameters,
               const std::string& token,
               std::function<void(std::optional<shell::PortalFailure>, guint32, GVariant*)> answered);
  std::string request_path(const std::string& token) const;

  static void on_activated(GDBusConnection*, const char* sender, const char* path, const char* interface,
                           const char* signal, GVariant* parameters, gpointer self);

  GDBusConnection* bus_;
  std::string app_id_;
  std::function<void()> pressed_;
  GCancellable* cancellable_;
  guint activated_signal_ = 0;
  std::string session_;
  std::shared_ptr<Attempt> current_;
  unsigned tokens_ = 0;
};

}  // namespace kelpa::gtk
