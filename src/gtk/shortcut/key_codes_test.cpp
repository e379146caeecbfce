/*
 * Checks keysym_for_code from three sides. A table pairs codes with the X11 names of the keysyms
 * they must give, a sweep sends accelerator texts through shell::parse_accelerator and looks up
 * the code that comes out, and a list of malformed or out-of-range codes must give no value. The
 * sweep ties parser and table together: a key that parses but has no keysym could never be
 * grabbed. XStringToKeysym is a lookup inside Xlib, so no X server is needed.
 */
#include "gtk/shortcut/key_codes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/shortcut/accelerator.hpp"
#include "gtk/x11/xlib.hpp"

namespace kelpa::gtk {
namespace {

TEST(KeysymForCode, MapsEachKeyCodeToItsUsLayoutKeysym) {
  const std::pair<const char*, const char*> cases[] = {
      {"KeyA", "a"},           {"KeyM", "m"},           {"KeyZ", "z"},
      {"Digit0", "0"},         {"Digit5", "5"},         {"Digit9", "9"},
      {"F1", "F1"},            {"F5", "F5"},            {"F12", "F12"},
      {"F24", "F24"},          {"Numpad0", "KP_0"},     {"Numpad9", "KP_9"},
      {"NumpadAdd", "KP_Add"}, {"NumpadSubtract", "KP_Subtract"},
      {"NumpadMultiply", "KP_Multiply"},                {"NumpadDivide", "KP_Divide"},
      {"NumpadDecimal", "KP_Decimal"},                  {"NumpadEnter", "KP_Enter"},
      {"NumpadEqual", "KP_Equal"},                      {"NumpadComma", "KP_Separator"},
      {"Space", "space"},      {"Enter", "Return"},     {"Tab", "Tab"},
      {"Escape", "Escape"},    {"Backspace", "BackSpace"},                   {"Delete", "Delete"},
      {"Insert", "Insert"},    {"Home", "Home"},        {"End", "End"},
      {"PageUp", "Prior"},     {"PageDown", "Next"},    {"ArrowUp", "Up"},
      {"ArrowDown", "Down"},   {"ArrowLeft", "Left"},   {"ArrowRight", "Right"},
      {"Backquote", "grave"},  {"Minus", "minus"},      {"Equal", "equal"},
      {"Backslash", "backslash"},                       {"BracketLeft", "bracketleft"},
      {"BracketRight", "bracketright"},                 {"Semicolon", "semicolon"},
      {"Quote", "apostrophe"}, {"Comma", "comma"},      {"Period", "period"},
      {"Slash", "slash"},
  };
  for (const auto& [code, keysym_name] : cases) {
    SCOPED_TRACE(code);
    const auto keysym = keysym_for_code(code);
    // Must be fatal, because the next line dereferences the optional. It ends the whole test at
    // the first code without a keysym, while a wrong keysym is only recorded and the loop goes on.
    ASSERT_TRUE(keysym.has_value());
    EXPECT_EQ(*keysym, XStringToKeysym(keysym_name));
  }
}

TEST(KeysymForCode, EveryKeyTheParserAcceptsHasAKeysym) {
  std::vector<std::string> tokens = {"Space", "Enter", "Tab", "Escape", "Backspace", "Delete", "Insert",
                                     "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right",
                                     "Backquote", "Minus", "Equal", "Backslash", "[", "]", ";", "'", ",",
                                     ".", "/", "NumpadAdd", "NumpadSubtract", "NumpadMultiply",
                                     "NumpadDivide", "NumpadDecimal", "NumpadEnter"};
  for (char c = 'A'; c <= 'Z'; ++c) tokens.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) {
    tokens.emplace_back(1, c);
    // Each digit stands for two keys: '5' adds "5" for the main row and "Numpad5" for the keypad.
    tokens.push_back(std::string("Numpad") + c);
  }
  for (int n = 1; n <= 24; ++n) tokens.push_back("F" + std::to_string(n));
  for (const auto& token : tokens) {
    SCOPED_TRACE(token);
    const auto parsed = shell::parse_accelerator("Ctrl+" + token);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    // Looks up the code the parser produced, not the token, since the two can be spelled
    // differently.
    EXPECT_TRUE(keysym_for_code(parsed->code).has_value());
  }
}

TEST(KeysymForCode, UnknownCodesHaveNone) {
  // F0 and F25 lie just outside F1 to F24, F01 has a leading zero, and Key, Digit and Numpad are
  // prefixes with nothing after them.
  for (const char* code : {"", "Key", "Keya", "KeyAB", "F0", "F25", "F01", "Digit", "Numpad", "NumpadFoo", "Fn"}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(keysym_for_code(code).has_value());
  }
}

}  // namespace
}  // namespace kelpa::gtk
