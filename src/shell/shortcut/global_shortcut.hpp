#pragma once
// The one system-wide key combination that toggles the panel, however this
// session binds it: a key grab (HotKeyShortcut), the desktop's portal
// (PortalShortcut), or nothing at all (UnavailableShortcut). The page asks
// for a combination with "sync_global_shortcut" when it starts and after
// every change; it lives on the main loop, like every window and shortcut
// command.

#include <functional>
#include <string>
#include <utility>

#include "base/result.hpp"

namespace kelpa::shell {

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;

  // Binds `shortcut` in place of the current one. The answer is the line the
  // settings show ("Active: <accelerator>", or that the desktop is being
  // asked); a failure's message is written for the user.
  virtual Result<std::string> sync(const std::string& shortcut) = 0;
};

// Where no shortcut can be bound, each request answers why, perhaps naming
// the combination asked for.
class UnavailableShortcut final : public GlobalShortcut {
 public:
  using Reason = std::function<std::string(const std::string& shortcut)>;
  explicit UnavailableShortcut(Reason reason) : reason_(std::move(reason)) {}

  Result<std::string> sync(const std::string& shortcut) override { return fail(reason_(shortcut)); }

 private:
  Reason reason_;
};

}  // namespace kelpa::shell
