#pragma once
// The accelerator syntax of the global shortcut: tokens joined by "+",
// modifiers first and exactly one key last ("CmdOrControl+Shift+M"). Spaces
// around a token and letter case do not matter.
//
// On this desktop "CmdOrControl" and its spellings mean Control, while
// "Command", "Cmd" and "Super" mean the Super (logo) key.

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::shell {

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool super = false;

  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct Accelerator {
  Modifiers modifiers;
  // The key's name among the W3C UI Events key-code values: KeyM, Digit5,
  // Space, F5, NumpadAdd, BracketLeft...
  std::string code;

  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// A failure is one line that quotes the offending token or the whole text and
// says "invalid accelerator" or "unrecognized"; the page recognises those
// words and shows its own advice.
Result<Accelerator> parse_accelerator(std::string_view text);

// Readable form for test output: "Control+Shift+KeyM".
std::string describe(const Accelerator& accelerator);

// The keys as a Linux keyboard prints them, for the user: "Ctrl+Shift+M",
// "Super+5", "Alt+F4", "Ctrl+[".
std::string key_label(const Accelerator& accelerator);

// `text` as key_label words it, or `text` itself when it is no accelerator.
std::string key_label(std::string_view text);

}  // namespace kelpa::shell
