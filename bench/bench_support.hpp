#pragma once
// Shared bits of the benchmarks: a monotonic clock, medians, the process's
// peak memory, the library's folder tree, and the one line each figure is
// printed as.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelpa::bench {

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Peak resident memory of this process in bytes (VmHWM), 0 if unknown.
inline long long peak_rss_bytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

// Lowers the peak back to the current resident size, so the next reading of
// peak_rss_bytes() shows what happened after this call.
inline bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The folders of the benchmark library below `notes`, made on disk: folder i
// hangs below folder i/5 - 1 while that one is less than four deep, so the
// tree is both wide and nested.
inline std::vector<std::filesystem::path> make_library_folders(const std::filesystem::path& notes, int count) {
  std::vector<std::filesystem::path> folders;
  std::vector<int> depth;
  for (int i = 0; i < count; ++i) {
    const int parent = i / 5 - 1;
    const bool nested = parent >= 0 && depth[static_cast<std::size_t>(parent)] < 4;
    const std::filesystem::path base = nested ? folders[static_cast<std::size_t>(parent)] : notes;
    folders.push_back(base / ("folder-" + std::to_string(i)));
    depth.push_back(nested ? depth[static_cast<std::size_t>(parent)] + 1 : 1);
    std::filesystem::create_directories(folders.back());
  }
  return folders;
}

// "<name>: <value> vs <baseline> <unit> = <ratio>x (target <= <target>x) ok|OVER"
inline void report(const char* name, double value, double baseline, const char* unit, double target) {
  const double ratio = baseline > 0 ? value / baseline : 0;
  std::printf("%s: %.1f %s vs baseline %.1f %s = %.2fx (target <= %.2fx) %s\n", name, value, unit, baseline, unit,
              ratio, target, ratio <= target ? "ok" : "OVER");
  std::fflush(stdout);
}

}  // namespace kelpa::bench
