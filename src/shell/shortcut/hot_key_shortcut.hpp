#pragma once
// The global shortcut as a hot key of its own (a key grab on an X11
// session): at most one of kelpa's hot keys is registered at any time.

#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "shell/shortcut/global_shortcut.hpp"
#include "shell/shortcut/hot_keys.hpp"

namespace kelpa::shell {

class HotKeyShortcut final : public GlobalShortcut {
 public:
  // `toggle_panel` runs on each press of the registered combination.
  HotKeyShortcut(HotKeyService& hot_keys, std::function<void()> toggle_panel);
  // Gives the combination back, so no handler outlives this object.
  ~HotKeyShortcut() override;
  HotKeyShortcut(const HotKeyShortcut&) = delete;
  HotKeyShortcut& operator=(const HotKeyShortcut&) = delete;

  // Registers `shortcut` in place of the current one and answers
  // "Active: <accelerator>", or the message of the failure.
  Result<std::string> sync(const std::string& shortcut) override;

  // The stored accelerator (for tests and diagnostics).
  std::optional<std::string> registered_accelerator();

 private:
  Status replace_registration(const std::string& accelerator_text);
  void on_hot_key(HotKeyState state);

  HotKeyService& hot_keys_;
  std::function<void()> toggle_panel_;
  // The accelerator that the last successful request registered, trimmed and
  // exactly as the page sent it; nothing at start.
  std::optional<std::string> registered_;
};

}  // namespace kelpa::shell
