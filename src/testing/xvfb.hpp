#pragma once
// A private X server for GUI tests: Xvfb on a display it picks itself
// (-displayfd), so parallel test runs never collide. Stopped on destruction.

#include <sys/types.h>

#include <string>

namespace kelpa::testing {

class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N" once the server is ready; empty when it did not start.
  const std::string& display() const { return display_; }
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string failure_;
};

}  // namespace kelpa::testing
