/*
 * Keeps a global hot key registered for the panel. sync trims the typed text, then under the mutex
 * replaces the old registration with the new one, and stores the text only after that succeeds. A
 * key press later reaches on_hot_key, which calls toggle_panel_ without taking the mutex.
 */
#include "lib/global_shortcut.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string_view>

#include "lib/accelerator.hpp"

namespace kelpa {
namespace {

constexpr std::string_view kActive = "Active: ";

// Decodes one code point at offset and sets next to the byte after it. Ill-formed UTF-8 decodes to
// a negative value, which counts as not white space, so such bytes are kept.
bool white_space_at(std::string_view text, std::size_t offset, std::size_t& next) {
  int32_t i = static_cast<int32_t>(offset);
  UChar32 c = 0;
  // ICU's decoding macro narrows ints internally.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
#pragma GCC diagnostic pop
  next = static_cast<std::size_t>(i);
  return c >= 0 && u_isUWhiteSpace(c);
}

// Both ends stripped of Unicode White_Space (no-break spaces, ideographic
// spaces and line separators included).
std::string trim_unicode_white_space(std::string_view text) {
  std::size_t start = 0;
  std::size_t next = 0;
  while (start < text.size() && white_space_at(text, start, next)) start = next;
  // end moves only past characters that aren't white space, so inner spaces stay: "  Alt+K " gives
  // start 2, end 7 and the result "Alt+K".
  std::size_t end = start;
  std::size_t scan = start;
  while (scan < text.size()) {
    const bool space = white_space_at(text, scan, next);
    if (!space) end = next;
    scan = next;
  }
  return std::string(text.substr(start, end - start));
}

}  // namespace

GlobalShortcut::GlobalShortcut(HotKeyService& hot_keys, std::function<void()> toggle_panel)
    : hot_keys_(hot_keys), toggle_panel_(std::move(toggle_panel)) {}

Result<std::string> GlobalShortcut::sync(const std::string& shortcut) {
  const std::string accelerator_text = trim_unicode_white_space(shortcut);
  if (accelerator_text.empty()) return fail("Choose a shortcut first.");

  std::lock_guard lock(registered_.mutex);
  const Status replaced = replace_registration(accelerator_text);
  if (!replaced.ok()) return fail(replaced.error());
  registered_.accelerator = accelerator_text;
  return std::string(kActive) + accelerator_text;
}

// Called with the mutex held. On failure the stored text is left alone, even
// when the previous hot key has already been removed.
Status GlobalShortcut::replace_registration(const std::string& accelerator_text) {
  if (registered_.accelerator) {
    // The stored text was registered once, so it parses.
    const auto previous = parse_accelerator(*registered_.accelerator);
    // When an earlier sync removed this key and then failed, its text is still stored but no
    // longer registered, so there is nothing to clear.
    const bool previous_live = previous.ok() && hot_keys_.is_registered(previous.value());
    if (previous_live) {
      if (*registered_.accelerator == accelerator_text) return ok_status();
      const Status cleared = hot_keys_.unregister_hot_key(previous.value());
      if (!cleared.ok()) return fail("Couldn't clear the previous shortcut: " + cleared.error());
    }
  }

  const auto accelerator = parse_accelerator(accelerator_text);
  if (!accelerator.ok()) return fail(accelerator.error());
  // The handler captures this, so the object must outlive the registration.
  return hot_keys_.register_hot_key(accelerator.value(), [this](HotKeyState state) { on_hot_key(state); });
}

void GlobalShortcut::on_hot_key(HotKeyState state) {
  // Press and release both arrive here; acting on one of them keeps a single stroke from toggling
  // twice.
  if (state == HotKeyState::released) return;
  if (toggle_panel_) toggle_panel_();
}

std::optional<std::string> GlobalShortcut::registered_accelerator() {
  std::lock_guard lock(registered_.mutex);
  return registered_.accelerator;
}

}  // namespace kelpa
