/*
 * Keeps one system-wide hot key in step with the text last asked for. A request is trimmed, the
 * old hot key is removed, the new one is registered, and only then is the text stored. The stored
 * text can outlast its hot key after a failure, so the service is asked whether the key is still
 * live. Presses come back through the registered handler to the panel callback.
 */
#include "shell/shortcut/hot_key_shortcut.hpp"

#include <string_view>

#include "shell/shortcut/accelerator.hpp"
#include "base/unicode.hpp"

namespace kelpa::shell {
namespace {

constexpr std::string_view kActive = "Active: ";

}  // namespace

HotKeyShortcut::HotKeyShortcut(HotKeyService& hot_keys, std::function<void()> toggle_panel)
    : hot_keys_(hot_keys), toggle_panel_(std::move(toggle_panel)) {}

HotKeyShortcut::~HotKeyShortcut() {
  if (!registered_) return;
  const auto current = parse_accelerator(*registered_);
  // The handler holds a pointer to this object. A failed removal is dropped, as a destructor has
  // nobody to tell.
  if (current.ok() && hot_keys_.is_registered(current.value())) (void)hot_keys_.unregister_hot_key(current.value());
}

Result<std::string> HotKeyShortcut::sync(const std::string& shortcut) {
  const std::string accelerator_text = trim_white_space(shortcut);
  // Refused before the registration is touched, so a blank request keeps the current hot key.
  if (accelerator_text.empty()) return fail("Choose a shortcut first.");

  const Status replaced = replace_registration(accelerator_text);
  if (!replaced.ok()) return fail(replaced.error());
  registered_ = accelerator_text;
  return std::string(kActive) + key_label(accelerator_text);
}

// On failure the stored text is left alone, even
// when the previous hot key has already been removed.
Status HotKeyShortcut::replace_registration(const std::string& accelerator_text) {
  if (registered_) {
    // The stored text was registered once, so it parses.
    const auto previous = parse_accelerator(*registered_);
    const bool previous_live = previous.ok() && hot_keys_.is_registered(previous.value());
    if (previous_live) {
      // Compares spelling, not keys: "ctrl+k" after "Ctrl+K" is registered anew.
      if (*registered_ == accelerator_text) return ok_status();
      const Status cleared = hot_keys_.unregister_hot_key(previous.value());
      if (!cleared.ok()) return fail("Couldn't clear the previous shortcut: " + cleared.error());
    }
  }

  const auto accelerator = parse_accelerator(accelerator_text);
  if (!accelerator.ok()) return fail(accelerator.error());
  return hot_keys_.register_hot_key(accelerator.value(), [this](HotKeyState state) { on_hot_key(state); });
}

void HotKeyShortcut::on_hot_key(HotKeyState state) {
  if (state == HotKeyState::released) return;
  if (toggle_panel_) toggle_panel_();
}

std::optional<std::string> HotKeyShortcut::registered_accelerator() {
  return registered_;
}

}  // namespace kelpa::shell
