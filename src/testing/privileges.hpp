#pragma once
// Permission tests as an unprivileged user: the tests run as root on CI,
// where permissions stop nothing.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kelpa::testing {

// The user and group "nobody", whom the permission tests run as.
inline constexpr uid_t kNobody = 65534;

bool running_as_root();

// argv prefixed so that it runs as the user nobody when we are root (with
// setpriv, which then must exist); unchanged otherwise.
std::vector<std::string> as_unprivileged(std::vector<std::string> argv);

// Makes the calling process the user nobody, without supplementary groups,
// when it runs as root; does nothing otherwise. For a child process only:
// there is no way back. False when the change failed.
bool become_unprivileged();

}  // namespace kelpa::testing
