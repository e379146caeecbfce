/*
 * Runs a command in a separate process and turns its output into records a test can compare. The
 * fixture builds the JSON arguments around its notebook path, invoke and its variants run the
 * program, and answer checks the exit code before parsing. The free helpers set file times and
 * list a folder, so tests can prepare the disk and check it afterwards.
 */
#pragma once
// Shared by the tests that drive the library commands through the real
// kelpa-invoke binary: a notebook in a temporary folder, JSON arguments, and
// the answer's records as plain text maps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <simdjson.h>

#include "commands/json_writer.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands::library_invoke {

namespace fs = std::filesystem;
using testing::read_file;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;

inline constexpr uid_t kNobody = 65534;
inline constexpr const char* kNotFound = "That note could not be found. It may have been moved or deleted.";


// One JSON object of the answer, its values as text ("1000" for numbers).
using Record = std::map<std::string, std::string>;

// Reads only strings and unsigned integers: a boolean, null, array or object as a value makes
// simdjson throw.
inline Record record_of(simdjson::dom::object object) {
  Record record;
  for (auto field : object) {
    const std::string key(field.key);
    if (field.value.is_string()) {
      record[key] = std::string(std::string_view(field.value.get_string()));
    } else {
      record[key] = std::to_string(uint64_t(field.value.get_uint64()));
    }
  }
  return record;
}

// A lone object becomes a list of one, so both answer shapes read alike. The records own their
// text and outlive the local parser.
inline std::vector<Record> records_of(const std::string& json) {
  simdjson::dom::parser parser;
  std::vector<Record> records;
  simdjson::dom::element root = parser.parse(simdjson::padded_string(json));
  if (root.is_array()) {
    for (auto item : root.get_array()) records.push_back(record_of(item.get_object()));
  } else {
    records.push_back(record_of(root.get_object()));
  }
  return records;
}

// Keeps the order of the records, so a test can check sorting; at() throws if one lacks the key.
inline std::vector<std::string> column(const std::vector<Record>& records, const std::string& key) {
  std::vector<std::string> values;
  for (const auto& record : records) values.push_back(record.at(key));
  return values;
}

// Splits milliseconds into seconds and nanoseconds: 1234567 gives 1234 s and 567000000 ns. A
// symbolic link gets the time itself, not its target. A failed ASSERT leaves only this helper, and
// the test goes on.
inline void set_mtime_ms(const fs::path& path, long long ms) {
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

inline std::vector<std::string> tree(const fs::path& folder) {
  std::vector<std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    entries.push_back(fs::relative(it->path(), folder).string());
  }
  // Directory iteration has no fixed order, so sorting makes listings comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

class InvokeLibrary : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  // Must stay after temp_ and before notes_, since members initialise in declaration order.
  // canonical resolves links in the temporary path; the "book" folder itself is not created here.
  fs::path root_ = fs::canonical(temp_.path()) / "book";
  fs::path notes_ = root_ / "notes";

  // Values are pasted in as raw JSON, so a string must come already quoted: title with
  // json_quote("A") adds ,"title":"A".
  std::string args(const std::map<std::string, std::string>& extra) const {
    std::string json = "{\"folderPath\":" + json_quote(root_.string());
    for (const auto& [key, value] : extra) json += ",\"" + key + "\":" + value;
    return json + "}";
  }

  testing::RunResult invoke(const std::string& command, const std::map<std::string, std::string>& extra = {}) const {
    return testing::run_program({KELPA_INVOKE_PATH, command, args(extra)});
  }
  // Passes the JSON unchanged, without adding folderPath, so a test can send arguments of any
  // shape.
  testing::RunResult invoke_raw(const std::string& command, const std::string& json, bool unprivileged = false) const {
    std::vector<std::string> argv = {KELPA_INVOKE_PATH, command, json};
    return testing::run_program(unprivileged ? testing::as_unprivileged(argv) : argv);
  }
  testing::RunResult invoke_unprivileged(const std::string& command, const std::map<std::string, std::string>& extra = {}) const {
    return invoke_raw(command, args(extra), true);
  }

  // A failed run is reported with its error output and yields an empty list; the test continues,
  // so check the size before indexing.
  std::vector<Record> answer(const testing::RunResult& run) const {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.exit_code == 0 ? records_of(run.out) : std::vector<Record>{};
  }
  std::vector<Record> notes() const { return answer(invoke("list_library_notes")); }
  std::vector<Record> folders() const { return answer(invoke("list_library_folders")); }
};

}  // namespace kelpa::commands::library_invoke
