#pragma once
// The global shortcut on a Wayland session, where no key grab reaches other
// applications: the desktop's portal binds it, perhaps after asking the user
// in a dialog, and may grant another trigger than the one asked for.
//
// The page asks with "sync_global_shortcut" and shows the answer. The portal
// answers later, so the first answer says the desktop is being asked; when
// the outcome arrives, `outcome_changed` runs (the app tells the page, which
// asks again and gets the outcome). Only the newest request counts.

#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/shortcut/global_shortcut.hpp"
#include "shell/shortcut/portal_messages.hpp"

namespace kelpa::shell {

struct PortalOutcome {
  std::optional<PortalFailure> failure;  // none: bound
  std::string trigger_description;       // what the desktop says it bound
};

// The desktop's side. `bind` replaces whatever kelpa bound before and calls
// `done` exactly once, at once or later on the same loop.
class ShortcutPortal {
 public:
  virtual ~ShortcutPortal() = default;
  virtual void bind(const std::string& trigger, std::function<void(PortalOutcome)> done) = 0;
};

class PortalShortcut final : public GlobalShortcut {
 public:
  PortalShortcut(ShortcutPortal& portal, std::string current_desktop, std::function<void()> outcome_changed);
  PortalShortcut(const PortalShortcut&) = delete;
  PortalShortcut& operator=(const PortalShortcut&) = delete;

  Result<std::string> sync(const std::string& shortcut) override;

 private:
  struct Request {
    unsigned serial = 0;
    std::string accelerator;
    std::optional<PortalOutcome> outcome;
    // A failure is answered once; asking again afterwards asks the desktop
    // again (the user may have fixed what made it refuse).
    bool failure_answered = false;
  };

  Result<std::string> answer(Request& request);

  ShortcutPortal& portal_;
  std::string current_desktop_;
  std::function<void()> outcome_changed_;
  std::optional<Request> current_;
  unsigned serial_ = 0;
  bool binding_ = false;
};

}  // namespace kelpa::shell
