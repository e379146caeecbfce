#pragma once
// Whether kelpa must ask the portal to bind its shortcut. Binding may show the
// desktop's dialog (KDE opens its Shortcuts settings each time), so kelpa
// asks once for each shortcut the user chooses: at the first start, and when
// the user chose other keys than the ones it last asked for. What the desktop
// lists does not decide it: KDE 5.27 lists only what was bound in the same
// session, so a listing would have kelpa ask, and KDE open its settings, at
// every start.

#include <optional>
#include <string_view>

namespace kelpa::shell {

// `remembered`: the trigger kelpa last asked this desktop to bind, if any;
// `requested`: the trigger the settings ask for now.
bool portal_binding_is_current(std::optional<std::string_view> remembered, std::string_view requested);

}  // namespace kelpa::shell
