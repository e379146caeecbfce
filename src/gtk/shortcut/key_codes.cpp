/*
 * Translates key code names such as "KeyA" or "ArrowUp" into X11 keysyms. Letters, digits and
 * numpad digits are computed as offsets from the first keysym of their run, then function keys are
 * tried, and last a table of names. Matching is exact and case-sensitive, and an unmatched name
 * gives nullopt.
 */
#include "gtk/shortcut/key_codes.hpp"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <charconv>
#include <utility>

namespace kelpa::gtk {
namespace {

// The number after `prefix` when it lies in [low, high].
std::optional<int> numbered(std::string_view code, std::string_view prefix, int low, int high) {
  if (!code.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  // "F5" and "F12" pass; "F05" and "F123" do not.
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return std::nullopt;
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars stops at a non-digit without an error, so the end check is what rejects "F1x".
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // from_chars accepts a minus sign: "F-5" gets here as -5 and fails the lower bound.
  if (number < low || number > high) return std::nullopt;
  return number;
}

// Keep the size equal to the number of entries: a spare slot would hold an empty name, which an
// empty code would match.
constexpr std::array<std::pair<std::string_view, KeySym>, 34> kNamedKeys = {{
    {"Space", XK_space},
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Escape", XK_Escape},
    {"Backspace", XK_BackSpace},
    {"Delete", XK_Delete},
    {"Insert", XK_Insert},
    {"Home", XK_Home},
    {"End", XK_End},
    {"PageUp", XK_Page_Up},
    {"PageDown", XK_Page_Down},
    {"ArrowUp", XK_Up},
    {"ArrowDown", XK_Down},
    {"ArrowLeft", XK_Left},
    {"ArrowRight", XK_Right},
    {"Backquote", XK_grave},
    {"Minus", XK_minus},
    {"Equal", XK_equal},
    {"Backslash", XK_backslash},
    {"BracketLeft", XK_bracketleft},
    {"BracketRight", XK_bracketright},
    {"Semicolon", XK_semicolon},
    {"Quote", XK_apostrophe},
    {"Comma", XK_comma},
    {"Period", XK_period},
    {"Slash", XK_slash},
    {"NumpadAdd", XK_KP_Add},
    {"NumpadSubtract", XK_KP_Subtract},
    {"NumpadMultiply", XK_KP_Multiply},
    {"NumpadDivide", XK_KP_Divide},
    {"NumpadDecimal", XK_KP_Decimal},
    {"NumpadEnter", XK_KP_Enter},
    {"NumpadEqual", XK_KP_Equal},
    {"NumpadComma", XK_KP_Separator},
}};

}  // namespace

std::optional<unsigned long> keysym_for_code(std::string_view code) {
  // Gives the lowercase keysym: "KeyC" is XK_a + 2, which is XK_c.
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return XK_a + static_cast<KeySym>(code[3] - 'A');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
    return XK_0 + static_cast<KeySym>(code[5] - '0');
  }
  // The length check lets longer names such as "NumpadAdd" fall through to the table.
  if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9') {
    return XK_KP_0 + static_cast<KeySym>(code[6] - '0');
  }
  if (const auto n = numbered(code, "F", 1, 24)) return XK_F1 + static_cast<KeySym>(*n - 1);
  for (const auto& [name, keysym] : kNamedKeys) {
    if (code == name) return keysym;
  }
  return std::nullopt;
}

}  // namespace kelpa::gtk
