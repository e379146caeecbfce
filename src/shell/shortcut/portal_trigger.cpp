/*
 * Converts a parsed accelerator into the portal's trigger text. portal_trigger asks xkb_name for
 * the key and puts the modifiers in front in a fixed order. xkb_name tries the letter, digit,
 * numpad and function-key patterns, then the kNamedKeys table. A code that matches none of them
 * has no name, which portal_trigger turns into a refusal.
 */
#include "shell/shortcut/portal_trigger.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/shortcut/hot_keys.hpp"

namespace kelpa::shell {
namespace {

// The xkb names (as in xkbcommon-keysyms.h, without the prefix) of the keys
// that have no letter or digit.
constexpr std::array<std::pair<std::string_view, std::string_view>, 34> kNamedKeys = {{
    {"Space", "space"},
    {"Enter", "Return"},
    {"Tab", "Tab"},
    {"Escape", "Escape"},
    {"Backspace", "BackSpace"},
    {"Delete", "Delete"},
    {"Insert", "Insert"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Backquote", "grave"},
    {"Minus", "minus"},
    {"Equal", "equal"},
    {"Backslash", "backslash"},
    {"BracketLeft", "bracketleft"},
    {"BracketRight", "bracketright"},
    {"Semicolon", "semicolon"},
    {"Quote", "apostrophe"},
    {"Comma", "comma"},
    {"Period", "period"},
    {"Slash", "slash"},
    {"NumpadAdd", "KP_Add"},
    {"NumpadSubtract", "KP_Subtract"},
    {"NumpadMultiply", "KP_Multiply"},
    {"NumpadDivide", "KP_Divide"},
    {"NumpadDecimal", "KP_Decimal"},
    {"NumpadEnter", "KP_Enter"},
    {"NumpadEqual", "KP_Equal"},
    {"NumpadComma", "KP_Separator"},
}};

// Accepts F1 to F24 written without a leading zero: "F24" passes, "F05" and "F25" do not.
bool is_function_key(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F' || code[1] == '0') return false;
  int number = 0;
  const auto [end, error] = std::from_chars(code.data() + 1, code.data() + code.size(), number);
  // The end check refuses text after the number: for "F1x" from_chars reads 1 and stops at the x.
  return error == std::errc() && end == code.data() + code.size() && number >= 1 && number <= 24;
}

std::optional<std::string> xkb_name(std::string_view code) {
  // Letters come out in lower case, "KeyM" as "m"; Shift travels as a modifier and not in the key
  // name. The size is tested first, which keeps code[3] in range.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return std::string(1, static_cast<char>(code[3] - 'A' + 'a'));
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return std::string(1, code[5]);
  }
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return "KP_" + std::string(1, code[6]);
  }
  if (is_function_key(code)) return std::string(code);
  for (const auto& [name, xkb] : kNamedKeys) {
    if (code == name) return std::string(xkb);
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> portal_trigger(const Accelerator& accelerator) {
  const auto key = xkb_name(accelerator.code);
  // The key is checked before any modifier is written, so a refusal leaves no partial trigger.
  if (!key) return fail(unknown_scancode_message(accelerator));
  std::string trigger;
  if (accelerator.modifiers.control) trigger += "CTRL+";
  if (accelerator.modifiers.alt) trigger += "ALT+";
  if (accelerator.modifiers.shift) trigger += "SHIFT+";
  if (accelerator.modifiers.super) trigger += "LOGO+";
  return trigger + *key;
}

}  // namespace kelpa::shell
