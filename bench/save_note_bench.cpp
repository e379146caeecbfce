// save_note of a 64 KiB note against plain system calls on the same bytes:
// write + fsync + rename, and that plus the folder flush that makes the
// rename itself survive a power cut (which save_note also does, so the
// first ratio carries one extra fsync by design). A save that states the
// version it was based on (and so never replaces a note another program
// changed) is measured against the plain save_note in the same run.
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

bool plain_replace(const std::string& path, const std::string& text, const char* folder_to_sync) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!written || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) return false;
  if (folder_to_sync) {
    const int folder = ::open(folder_to_sync, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace

int main() {
  kelpa::testing::TempDir dir;
  std::string text;
  while (text.size() < 64 * 1024) text += "- [ ] a line of a fairly ordinary note, with **some** words\n";
  text.resize(64 * 1024);

  const std::string note = (dir / "note.md").string();
  const std::string checked = (dir / "checked.md").string();
  const std::string plain = (dir / "plain.md").string();
  const std::string folder = dir.path().string();
  std::vector<double> ours, versioned, baseline, durable;
  auto first = kelpa::notes::save_note(checked, text);
  if (!first.ok()) {
    std::fprintf(stderr, "save_note_bench: save failed\n");
    return 1;
  }
  std::string version = first.value().version;
  // Alternate the two so that drift of the shared machine hits both alike.
  for (int i = 0; i < kRepetitions; ++i) {
    double start = now_ms();
    if (!kelpa::notes::save_note(note, text).ok()) {
      std::fprintf(stderr, "save_note_bench: save failed\n");
      return 1;
    }
    ours.push_back(now_ms() - start);

    start = now_ms();
    auto saved = kelpa::notes::save_note(checked, text, version);
    if (!saved.ok() || !saved.value().persisted) {
      std::fprintf(stderr, "save_note_bench: versioned save failed\n");
      return 1;
    }
    versioned.push_back(now_ms() - start);
    version = saved.value().version;

    start = now_ms();
    if (!plain_replace(plain, text, nullptr)) {
      std::fprintf(stderr, "save_note_bench: plain write failed\n");
      return 1;
    }
    baseline.push_back(now_ms() - start);

    start = now_ms();
    if (!plain_replace(plain, text, folder.c_str())) {
      std::fprintf(stderr, "save_note_bench: plain write failed\n");
      return 1;
    }
    durable.push_back(now_ms() - start);
  }
  report("save_note_bench 64 KiB save_note vs write+fsync+rename (median)", median(ours) * 1000,
         median(baseline) * 1000, "us", 2.5);
  report("save_note_bench 64 KiB save_note vs write+fsync+rename+folder fsync (median)", median(ours) * 1000,
         median(durable) * 1000, "us", 1.3);
  report("save_note_bench 64 KiB save_note with its base version vs save_note without (median)",
         median(versioned) * 1000, median(ours) * 1000, "us", 1.1);
  return 0;
}
