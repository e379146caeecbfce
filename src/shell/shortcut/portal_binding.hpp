#pragma once
// Whether kelpa must ask the portal to bind its shortcut. Binding may show the
// desktop's dialog (KDE opens its Shortcuts settings each time), so kelpa
// binds only when the user chose a shortcut other than the one it last had
// bound, or when the desktop lists no binding of kelpa's.

#include <optional>
#include <string_view>

namespace kelpa::shell {

// `remembered`: the trigger kelpa last had bound on this desktop, if any;
// `requested`: the trigger the settings ask for now; `listed`: whether the
// portal's ListShortcuts names kelpa's shortcut in this session.
bool portal_binding_is_current(std::optional<std::string_view> remembered, std::string_view requested, bool listed);

}  // namespace kelpa::shell
