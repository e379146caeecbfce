#pragma once
// The system-wide hot-key service: one key combination, wherever the focus
// is, calls its handler. The desktop implementation grabs keys on the X11
// root window; tests use FakeHotKeys.

#include <functional>

#include "shell/shortcut/accelerator.hpp"
#include "base/result.hpp"

namespace kelpa::shell {

enum class HotKeyState { pressed, released };

using HotKeyHandler = std::function<void(HotKeyState)>;

class HotKeyService {
 public:
  virtual ~HotKeyService() = default;

  // Refusals are written for the user:
  //   "Unable to register hotkey: <code>" when the system or another
  //   program holds the combination, and
  //   "Unable to register accelerator (unknown scancode for this key: <code>)."
  //   when the keyboard has no such key.
  virtual Status register_hot_key(const Accelerator& accelerator, HotKeyHandler handler) = 0;
  virtual Status unregister_hot_key(const Accelerator& accelerator) = 0;
  virtual bool is_registered(const Accelerator& accelerator) const = 0;
};

// The refusal texts shared by every implementation.
std::string hot_key_taken_message(const Accelerator& accelerator);
std::string unknown_scancode_message(const Accelerator& accelerator);

}  // namespace kelpa::shell
