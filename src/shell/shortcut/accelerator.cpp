/*
 * Turns the text of a key combination into modifier flags plus one key code, and turns that pair
 * back into text for tests and for the user. The parser cuts the text at "+", trims and
 * lower-cases a token, looks it up among the modifiers and then among the keys, and stops at the
 * first token that does not fit. Error messages pass the user's text through one escaping helper,
 * so they stay on one line. The lookup tables are constant and no call leaves state behind for the
 * next.
 */
#include "shell/shortcut/accelerator.hpp"

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace kelpa::shell {
namespace {

// Changes A to Z only, whatever the locale. The bytes of a multi-byte UTF-8 character pass through
// as they are.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into the caller's text and must not outlive it. Only spaces and tabs are
// cut: a newline stays in the token, so "\nM" is later refused as a key.
std::string_view trim_spaces(std::string_view token) {
  auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!token.empty() && is_space(token.front())) token.remove_prefix(1);
  while (!token.empty() && is_space(token.back())) token.remove_suffix(1);
  return token;
}

// Quotes a token or the whole text for a one-line message: control
// characters would break the line, so they are written as escapes.
std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : text) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for
    // values below 0x20 and be escaped. As an unsigned value it is copied unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      // High half first, two digits in all cases: byte 0x1b is written as \x1b and byte 0x01 as
      // \x01.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

enum class ModifierKind { shift, control, alt, super };

// Expects text already in lower case. An empty result is no error yet: the parser then tries the
// same token as a key.
std::optional<ModifierKind> modifier_named(const std::string& lower) {
  static const std::array<std::pair<std::string_view, ModifierKind>, 12> kModifiers = {{
      {"shift", ModifierKind::shift},
      {"control", ModifierKind::control},
      {"ctrl", ModifierKind::control},
      {"alt", ModifierKind::alt},
      {"option", ModifierKind::alt},
      {"command", ModifierKind::super},
      {"cmd", ModifierKind::super},
      {"super", ModifierKind::super},
      // "Command on a Mac, Control elsewhere": Control here.
      {"commandorcontrol", ModifierKind::control},
      {"cmdorcontrol", ModifierKind::control},
      {"commandorctrl", ModifierKind::control},
      {"cmdorctrl", ModifierKind::control},
  }};
  for (const auto& [name, kind] : kModifiers) {
    if (lower == name) return kind;
  }
  return std::nullopt;
}

// Setting a flag twice changes nothing, so "Ctrl+Control+M" is accepted and means the same as
// "Ctrl+M".
void add_modifier(Modifiers& modifiers, ModifierKind kind) {
  switch (kind) {
    case ModifierKind::shift: modifiers.shift = true; break;
    case ModifierKind::control: modifiers.control = true; break;
    case ModifierKind::alt: modifiers.alt = true; break;
    case ModifierKind::super: modifiers.super = true; break;
  }
}

// Named keys: what the settings panel records, a few common spellings of the
// same keys, and the key-code names themselves.
std::optional<std::string> named_key_code(const std::string& lower) {
  // The left side must be lower case, because the token is lowered before the search. Spellings of
  // one key share one code, which makes "Ctrl+Esc" and "Ctrl+Escape" compare equal once parsed. A
  // "+" could never be matched here, since the parser splits on it; the keypad's plus is reached
  // by its name.
  static const std::vector<std::pair<std::string_view, std::string_view>> kNamedKeys = {
      {"space", "Space"},
      {"enter", "Enter"},
      {"return", "Enter"},
      {"tab", "Tab"},
      {"escape", "Escape"},
      {"esc", "Escape"},
      {"backspace", "Backspace"},
      {"delete", "Delete"},
      {"del", "Delete"},
      {"insert", "Insert"},
      {"home", "Home"},
      {"end", "End"},
      {"pageup", "PageUp"},
      {"pagedown", "PageDown"},
      {"up", "ArrowUp"},
      {"arrowup", "ArrowUp"},
      {"down", "ArrowDown"},
      {"arrowdown", "ArrowDown"},
      {"left", "ArrowLeft"},
      {"arrowleft", "ArrowLeft"},
      {"right", "ArrowRight"},
      {"arrowright", "ArrowRight"},
      {"backquote", "Backquote"},
      {"`", "Backquote"},
      {"minus", "Minus"},
      {"-", "Minus"},
      {"equal", "Equal"},
      {"=", "Equal"},
      {"backslash", "Backslash"},
      {"\\", "Backslash"},
      {"[", "BracketLeft"},
      {"bracketleft", "BracketLeft"},
      {"]", "BracketRight"},
      {"bracketright", "BracketRight"},
      {";", "Semicolon"},
      {"semicolon", "Semicolon"},
      {"'", "Quote"},
      {"quote", "Quote"},
      {",", "Comma"},
      {"comma", "Comma"},
      {".", "Period"},
      {"period", "Period"},
      {"/", "Slash"},
      {"slash", "Slash"},
      {"numpadadd", "NumpadAdd"},
      {"numpadsubtract", "NumpadSubtract"},
      {"numpadmultiply", "NumpadMultiply"},
      {"numpaddivide", "NumpadDivide"},
      {"numpaddecimal", "NumpadDecimal"},
      {"numpadenter", "NumpadEnter"},
      {"numpadequal", "NumpadEqual"},
      {"numpadcomma", "NumpadComma"},
  };
  for (const auto& [name, code] : kNamedKeys) {
    if (lower == name) return std::string(code);
  }
  return std::nullopt;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// Goes by the shape of the token first and searches the table last. The length is tested before a
// character is indexed, so a short token cannot be read past its end.
std::optional<std::string> key_code(const std::string& lower) {
  if (lower.size() == 1 && is_letter(lower[0])) {
    return "Key" + std::string(1, static_cast<char>(lower[0] - 'a' + 'A'));
  }
  if (lower.size() == 1 && is_digit(lower[0])) return "Digit" + lower;
  // "KeyM" and "Digit5" name the same keys as "M" and "5".
  if (lower.size() == 4 && lower.starts_with("key") && is_letter(lower[3])) return key_code(lower.substr(3));
  // What is left after the cut is a single digit, so the call goes one level deep: "digit5"
  // becomes "5" and returns "Digit5".
  if (lower.size() == 6 && lower.starts_with("digit") && is_digit(lower[5])) return key_code(lower.substr(5));
  // Exactly one digit may follow. "numpad10" is one character too long, falls through to the table
  // and is not found there.
  if (lower.size() == 7 && lower.starts_with("numpad") && is_digit(lower[6])) return "Numpad" + lower.substr(6);
  // F1 to F24, without leading zeros.
  if ((lower.size() == 2 || lower.size() == 3) && lower[0] == 'f' && is_digit(lower[1]) && lower[1] != '0' &&
      (lower.size() == 2 || is_digit(lower[2]))) {
    // One or two digits arrive here, so stoi can neither throw nor overflow. "f24" passes, "f25"
    // is refused, and "f05" was already turned away by the test for a leading zero.
    const int number = std::stoi(lower.substr(1));
    if (number <= 24) return "F" + lower.substr(1);
    return std::nullopt;
  }
  return named_key_code(lower);
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  std::optional<std::string> key_token;

  std::size_t start = 0;
  while (true) {
    const std::size_t plus = text.find('+', start);
    const std::string_view raw =
        text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    const std::string_view token = trim_spaces(raw);

    // Catches an empty text as well as "Ctrl++M", "+M" and a "+" at the end.
    if (token.empty()) {
      return fail("invalid accelerator " + quoted(text) + ": it has an empty token");
    }
    const std::string lower = lower_ascii(token);
    if (const auto modifier = modifier_named(lower)) {
      if (key_token) {
        return fail("invalid accelerator " + quoted(text) + ": the modifier " + quoted(token) +
                    " comes after the key " + quoted(*key_token));
      }
      add_modifier(accelerator.modifiers, *modifier);
    } else if (auto code = key_code(lower)) {
      if (key_token) {
        return fail("invalid accelerator " + quoted(text) + ": it has more than one key (" + quoted(*key_token) +
                    " and " + quoted(token) + ")");
      }
      // Kept as typed, for quoting in a later error. Its presence also marks that the key has been
      // seen, after which neither a modifier nor a second key is accepted.
      key_token = std::string(token);
      accelerator.code = std::move(*code);
    } else {
      return fail("unrecognized key " + quoted(token) + " in accelerator " + quoted(text));
    }

    if (plus == std::string_view::npos) break;
    // After a final "+" this equals the text's length, which find and substr both accept. The next
    // token is then empty and is refused above.
    start = plus + 1;
  }

  if (!key_token) {
    return fail("invalid accelerator " + quoted(text) + ": it has no key after the modifiers");
  }
  return accelerator;
}

// The order of the modifiers is fixed, not the typed one: "Shift+Ctrl+M" is described as
// "Control+Shift+KeyM".
std::string describe(const Accelerator& accelerator) {
  std::string out;
  if (accelerator.modifiers.control) out += "Control+";
  if (accelerator.modifiers.alt) out += "Alt+";
  if (accelerator.modifiers.shift) out += "Shift+";
  if (accelerator.modifiers.super) out += "Super+";
  return out + accelerator.code;
}

std::string key_label(const Accelerator& accelerator) {
  // Codes whose label is neither the code itself nor covered by the prefix rules below. "Space"
  // and "F5" match nothing and are shown as they are.
  static constexpr std::pair<std::string_view, std::string_view> kPrinted[] = {
      {"Minus", "-"},     {"Equal", "="},      {"BracketLeft", "["}, {"BracketRight", "]"}, {"Backslash", "\\"},
      {"Semicolon", ";"}, {"Quote", "'"},      {"Comma", ","},       {"Period", "."},        {"Slash", "/"},
      {"Backquote", "`"}, {"ArrowUp", "Up"},   {"ArrowDown", "Down"}, {"ArrowLeft", "Left"}, {"ArrowRight", "Right"},
  };
  std::string out;
  if (accelerator.modifiers.control) out += "Ctrl+";
  if (accelerator.modifiers.alt) out += "Alt+";
  if (accelerator.modifiers.shift) out += "Shift+";
  if (accelerator.modifiers.super) out += "Super+";
  std::string_view code = accelerator.code;
  for (const auto& [name, printed] : kPrinted) {
    if (code == name) return out + std::string(printed);
  }
  if (code.starts_with("Key") && code.size() == 4) return out + std::string(code.substr(3));
  if (code.starts_with("Digit") && code.size() == 6) return out + std::string(code.substr(5));
  // Sets keypad keys apart from the main ones: "Numpad7" becomes "Num 7", while "Digit7" is plain
  // "7".
  if (code.starts_with("Numpad")) return out + "Num " + std::string(code.substr(6));
  return out + std::string(code);
}

std::string key_label(std::string_view text) {
  const auto accelerator = parse_accelerator(text);
  return accelerator.ok() ? key_label(accelerator.value()) : std::string(text);
}

}  // namespace kelpa::shell
