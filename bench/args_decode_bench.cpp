// Decoding the arguments of a "save_pasted_image" request that carries an
// 8 MiB image as a JSON integer array (about 30 MB of text), against
// node's JSON.parse of the same text measured in the same run, and the
// decoder's peak memory growth against the size of the text.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "bench_support.hpp"
#include "commands/command_args.hpp"
#include "testing/programs.hpp"
#include "testing/temp_dir.hpp"

namespace {

using namespace kelpa::bench;

constexpr std::size_t kImageBytes = 8u << 20;
constexpr int kRuns = 3;

std::string request_text() {
  std::mt19937 random(42);
  std::string text = "{\"noteFilePath\":\"/home/me/Notes/daily/2024-05-01.md\",\"bytes\":[";
  text.reserve(kImageBytes * 4 + 128);
  for (std::size_t i = 0; i < kImageBytes; ++i) {
    if (i) text += ',';
    text += std::to_string(random() & 0xFF);
  }
  text += "],\"mimeType\":\"image/png\"}";
  return text;
}

bool decode(const std::string& text) {
  auto args = kelpa::commands::decode_json_args(text);
  if (!args.ok()) return false;
  const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&args->at("bytes"));
  return bytes && bytes->size() == kImageBytes;
}

// Median time of JSON.parse in node, timed inside node so that its start-up
// does not count; negative when node is missing.
double node_parse_ms(const std::filesystem::path& file) {
  const std::string script =
      "const t=require('fs').readFileSync(process.argv[1],'utf8');const r=[];"
      "for(let i=0;i<" + std::to_string(kRuns) + ";i++){const s=process.hrtime.bigint();"
      "const v=JSON.parse(t);if(v.bytes.length!==" + std::to_string(kImageBytes) + ")process.exit(1);"
      "r.push(Number(process.hrtime.bigint()-s)/1e6);}r.sort((a,b)=>a-b);console.log(r[r.length>>1]);";
  const auto run = kelpa::testing::run_program({"node", "-e", script, file.string()});
  if (run.exit_code != 0) return -1;
  return std::stod(run.out);
}

}  // namespace

int main() {
  std::string text = request_text();
  const double text_mb = double(text.size()) / (1 << 20);

  // Memory first, before any timing run has raised the peak.
  const bool can_reset = reset_peak_rss();
  const long long before = peak_rss_bytes();
  if (!decode(text)) {
    std::fprintf(stderr, "args_decode_bench: decoding failed\n");
    return 1;
  }
  const long long growth = peak_rss_bytes() - before;

  std::vector<double> ours;
  for (int i = 0; i < kRuns; ++i) {
    const double start = now_ms();
    decode(text);
    ours.push_back(now_ms() - start);
  }

  kelpa::testing::TempDir dir;
  const auto file = dir / "request.json";
  kelpa::testing::write_file(file, text);
  const double node_ms = node_parse_ms(file);

  std::printf("args_decode_bench: request of %.1f MiB (8 MiB image as a JSON integer array)\n", text_mb);
  if (node_ms > 0) {
    report("args_decode_bench time, decode_json_args vs node JSON.parse", median(ours), node_ms, "ms", 0.5);
  } else {
    std::printf("args_decode_bench time: %.1f ms (node not available for the baseline)\n", median(ours));
  }
  if (can_reset) {
    report("args_decode_bench peak memory growth vs request text size", double(growth) / (1 << 20), text_mb, "MiB",
           2.0);
  } else {
    std::printf("args_decode_bench peak memory: not measurable here (no /proc/self/clear_refs)\n");
  }
  return 0;
}
