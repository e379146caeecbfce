/*
 * Compares the whole trigger text exactly; with nothing remembered the answer is false.
 */
#include "shell/shortcut/portal_binding.hpp"

namespace kelpa::shell {

bool portal_binding_is_current(std::optional<std::string_view> remembered, std::string_view requested) {
  return remembered && *remembered == requested;
}

}  // namespace kelpa::shell
