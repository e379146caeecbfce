// save_note of a 64 KiB note against the least a durable replace can do:
// write, fsync and rename the same bytes with plain system calls.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench_support.hpp"
#include "notes/notebook.hpp"
#include "testing/temp_dir.hpp"

namespace {

using namespace kelpa::bench;

constexpr int kRepetitions = 60;

bool plain_replace(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return written && synced && ::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main() {
  kelpa::testing::TempDir dir;
  std::string text;
  while (text.size() < 64 * 1024) text += "- [ ] a line of a fairly ordinary note, with **some** words\n";
  text.resize(64 * 1024);

  const std::string note = (dir / "note.md").string();
  const std::string plain = (dir / "plain.md").string();
  std::vector<double> ours, baseline;
  // Alternate the two so that drift of the shared machine hits both alike.
  for (int i = 0; i < kRepetitions; ++i) {
    double start = now_ms();
    if (!kelpa::save_note(note, text).ok()) {
      std::fprintf(stderr, "save_note_bench: save failed\n");
      return 1;
    }
    ours.push_back(now_ms() - start);

    start = now_ms();
    if (!plain_replace(plain, text)) {
      std::fprintf(stderr, "save_note_bench: plain write failed\n");
      return 1;
    }
    baseline.push_back(now_ms() - start);
  }
  report("save_note_bench 64 KiB save_note vs write+fsync+rename (median)", median(ours) * 1000,
         median(baseline) * 1000, "us", 1.5);
  return 0;
}
