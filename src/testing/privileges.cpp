#include "testing/privileges.hpp"

#include <grp.h>
#include <unistd.h>

namespace kelpa::testing {

bool running_as_root() { return geteuid() == 0; }

std::vector<std::string> as_unprivileged(std::vector<std::string> argv) {
  if (!running_as_root()) return argv;
  std::vector<std::string> wrapped = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  wrapped.insert(wrapped.end(), argv.begin(), argv.end());
  return wrapped;
}

bool become_unprivileged() {
  if (!running_as_root()) return true;
  // Groups first: once the user is nobody, it may no longer change them.
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

}  // namespace kelpa::testing
