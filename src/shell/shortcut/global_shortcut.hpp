#pragma once
// The one system-wide key combination that toggles the panel. The page asks
// for a combination when it starts and after every change; at most one of
// kelpa's hot keys is registered at any time. It lives on the main loop, like
// every window and shortcut command.

#include <functional>
#include <optional>
#include <string>

#include "shell/shortcut/hot_keys.hpp"
#include "base/result.hpp"

namespace kelpa::shell {

class GlobalShortcut {
 public:
  // `toggle_panel` runs on each press of the registered combination.
  GlobalShortcut(HotKeyService& hot_keys, std::function<void()> toggle_panel);
  // Gives the combination back, so no handler outlives this object.
  ~GlobalShortcut();
  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

  // Registers `shortcut` in place of the current one and answers
  // "Active: <accelerator>", or the message of the failure.
  Result<std::string> sync(const std::string& shortcut);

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
