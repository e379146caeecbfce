/*
 * Builds the two refusal texts from the accelerator's key code alone, so its modifiers do not
 * appear in them.
 */
#include "shell/shortcut/hot_keys.hpp"

namespace kelpa::shell {

std::string hot_key_taken_message(const Accelerator& accelerator) {
  return "Unable to register hotkey: " + accelerator.code;
}

std::string unknown_scancode_message(const Accelerator& accelerator) {
  return "Unable to register accelerator (unknown scancode for this key: " + accelerator.code + ").";
}

}  // namespace kelpa::shell
