// The native half's folders are layers: each folder of src/ is one CMake
// target, and its target links only layers below it (base at the bottom, gtk
// on top). A file may include the headers of its own folder and of the
// targets its target links, directly or through another: a header of a
// layer it does not link would tie the two together without the build
// noticing until an inline function pulled a symbol across. Tests
// (*_test.cpp and their *_fixture.hpp) may also include what their test
// program links: the testing core for every layer, the fakes of the shell
// for the layers above it. The links are read from the CMakeLists.txt files
// and every quoted #include of src/ is checked against them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kelpa::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const fs::path kSource = fs::path(KELPA_SOURCE_DIR) / "src";

// The layers, bottom to top.
const std::vector<std::string> kLayers = {"base", "notes", "desktop", "commands", "webview", "shell", "gtk"};
// Every folder that is a target of its own; a subfolder not named here
// (shell/shortcut, gtk/webview) belongs to the folder above it.
const std::vector<std::string> kFolders = {"base", "notes",   "desktop", "commands",     "webview",
                                           "shell", "gtk",     "testing", "testing/fakes"};

// The library target of a folder: "testing/fakes" -> "kelpa_testing_fakes".
std::string target_of_folder(std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', '_');
  return "kelpa_" + folder;
}

// The folder a target is built from: the one whose target name is the
// longest prefix of it ("kelpa_testing_invoke" -> "testing"); "" for a
// target from outside src/'s folders (kelpa_page, PkgConfig::GTK).
std::string folder_of_target(std::string_view target) {
  std::string best;
  for (const auto& folder : kFolders) {
    const std::string name = target_of_folder(folder);
    if (target.starts_with(name) && (target.size() == name.size() || target[name.size()] == '_') &&
        name.size() > target_of_folder(best).size()) {
      best = folder;
    }
  }
  return best;
}

// The folder a path below src/ belongs to ("shell/shortcut/accelerator.hpp"
// -> "shell"); "" when none.
std::string folder_of_path(std::string_view path) {
  std::string best;
  for (const auto& folder : kFolders) {
    if (path.starts_with(folder + "/") && folder.size() > best.size()) best = folder;
  }
  return best;
}

bool is_test_file(std::string_view path) { return path.ends_with("_test.cpp") || path.ends_with("_fixture.hpp"); }

// The quoted includes of a C++ text: `#include "notes/paths.hpp"` gives
// "notes/paths.hpp"; system headers in <> are not the layers' business.
std::vector<std::string> quoted_includes(std::string_view text) {
  std::vector<std::string> includes;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') continue;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || line[at] != '"') continue;
    const std::size_t end = line.find('"', at + 1);
    if (end != std::string::npos) includes.push_back(line.substr(at + 1, end - at - 1));
  }
  return includes;
}

// What each target links, as the CMake text says: target_link_libraries
// (keywords left out) and kelpa_add_tests' LIBRARIES.
using Links = std::map<std::string, std::set<std::string>>;

// Adds the links of one CMakeLists.txt to `links`, and the names of the test
// programs it builds (kelpa_add_tests) to `test_programs`.
void read_links(std::string_view cmake_text, Links& links, std::vector<std::string>& test_programs) {
  // Comments out, so a commented-out command counts for nothing.
  std::string text;
  for (std::size_t i = 0; i < cmake_text.size(); ++i) {
    if (cmake_text[i] == '#') {
      while (i < cmake_text.size() && cmake_text[i] != '\n') ++i;
    }
    if (i < cmake_text.size()) text += cmake_text[i];
  }
  for (const std::string command : {"target_link_libraries", "kelpa_add_tests"}) {
    for (std::size_t at = text.find(command); at != std::string::npos; at = text.find(command, at + 1)) {
      const bool word_start = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
      const std::size_t open = text.find_first_not_of(" \t", at + command.size());
      if (!word_start || open == std::string::npos || text[open] != '(') continue;
      const std::size_t close = text.find(')', open);
      std::istringstream words(text.substr(open + 1, close - open - 1));
      std::string target;
      words >> target;
      if (command == "kelpa_add_tests") test_programs.push_back(target);
      std::set<std::string>& linked = links[target];
      bool in_libraries = command == "target_link_libraries";
      for (std::string word; words >> word;) {
        if (word == "PUBLIC" || word == "PRIVATE" || word == "INTERFACE") continue;
        if (word == "LIBRARIES" || word == "SOURCES") {
          in_libraries = word == "LIBRARIES";
          continue;
        }
        if (in_libraries) linked.insert(word);
      }
    }
  }
}

// The targets `target` links, directly or through another.
std::set<std::string> reached(const Links& links, const std::string& target) {
  std::set<std::string> seen;
  std::vector<std::string> pending = {target};
  while (!pending.empty()) {
    const std::string next = pending.back();
    pending.pop_back();
    const auto found = links.find(next);
    if (found == links.end()) continue;
    for (const auto& linked : found->second) {
      if (seen.insert(linked).second) pending.push_back(linked);
    }
  }
  return seen;
}

// The folders of the targets `target` reaches.
std::set<std::string> folders_reached(const Links& links, const std::string& target) {
  std::set<std::string> folders;
  for (const auto& linked : reached(links, target)) {
    if (const std::string folder = folder_of_target(linked); !folder.empty()) folders.insert(folder);
  }
  return folders;
}

// The includes of `path` (relative to src/) that leave what `allowed` names.
std::vector<std::string> forbidden_includes(const std::string& path, std::string_view text,
                                            const std::set<std::string>& allowed) {
  std::vector<std::string> violations;
  for (const auto& include : quoted_includes(text)) {
    const std::string folder = folder_of_path(include);
    if (folder.empty() || !allowed.contains(folder)) violations.push_back(path + " includes " + include);
  }
  return violations;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every link written in src/, and the test programs each top folder builds.
struct Tree {
  Links links;
  std::map<std::string, std::vector<std::string>> test_programs;
};

const Tree& source_tree() {
  static const Tree tree = [] {
    Tree read;
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
      if (entry.path().filename() != "CMakeLists.txt") continue;
      const std::string folder = fs::relative(entry.path().parent_path(), kSource).string();
      read_links(read_text(entry.path()), read.links, read.test_programs[folder]);
    }
    return read;
  }();
  return tree;
}

std::size_t layer_rank(const std::string& folder) {
  return static_cast<std::size_t>(std::find(kLayers.begin(), kLayers.end(), folder) - kLayers.begin());
}

TEST(IncludeRules, EveryLayerLinksOnlyLayersBelowIt) {
  const Tree& tree = source_tree();
  for (const auto& layer : kLayers) {
    ASSERT_TRUE(tree.links.contains(target_of_folder(layer))) << layer << " has no target_link_libraries";
    for (const auto& linked : tree.links.at(target_of_folder(layer))) {
      const std::string folder = folder_of_target(linked);
      if (folder.empty()) continue;  // a library from outside, such as GTK
      EXPECT_LT(layer_rank(folder), layer_rank(layer)) << layer << " links " << linked;
    }
  }
}

// A layer's tests build with nothing above the layer: the notes tests need
// no shell, so a change to the shell never rebuilds them.
TEST(IncludeRules, EveryLayersTestsLinkNothingAboveIt) {
  const Tree& tree = source_tree();
  for (const auto& layer : kLayers) {
    for (const auto& program : tree.test_programs.at(layer)) {
      for (const auto& folder : folders_reached(tree.links, program)) {
        const bool above = std::find(kLayers.begin(), kLayers.end(), folder) != kLayers.end() &&
                           layer_rank(folder) > layer_rank(layer);
        EXPECT_FALSE(above) << program << " reaches " << folder;
      }
    }
  }
}

class FolderIncludes : public ::testing::TestWithParam<std::string> {};

TEST_P(FolderIncludes, IncludeOnlyWhatTheirTargetLinks) {
  const Tree& tree = source_tree();
  const std::string folder = GetParam();
  std::set<std::string> allowed = folders_reached(tree.links, target_of_folder(folder));
  allowed.insert(folder);
  std::set<std::string> allowed_in_tests = allowed;
  const std::string top = folder.substr(0, folder.find('/'));
  if (tree.test_programs.contains(top)) {
    for (const auto& program : tree.test_programs.at(top)) allowed_in_tests.merge(folders_reached(tree.links, program));
  }
  std::vector<std::string> violations;
  std::size_t scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
    const std::string path = fs::relative(entry.path(), kSource).string();
    const auto extension = entry.path().extension();
    if (folder_of_path(path) != folder || (extension != ".cpp" && extension != ".hpp")) continue;
    ++scanned;
    for (auto& violation :
         forbidden_includes(path, read_text(entry.path()), is_test_file(path) ? allowed_in_tests : allowed)) {
      violations.push_back(std::move(violation));
    }
  }
  EXPECT_GT(scanned, 0u) << "no sources found in " << folder;
  EXPECT_THAT(violations, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Src, FolderIncludes, ::testing::ValuesIn(kFolders),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '/', '_');
                           return name;
                         });

// The readers above must see the forms the tree uses, or the rules would
// pass by seeing nothing.

TEST(IncludeRules, QuotedIncludesAreFoundInEveryForm) {
  EXPECT_THAT(quoted_includes("#include \"notes/paths.hpp\"\n"
                              "  #  include \"shell/panel.hpp\"  // why\n"
                              "#include <gtk/gtk.h>\n"
                              "// #include \"gtk/app.hpp\"\n"
                              "#pragma once\n"
                              "#include\t\"base/result.hpp\""),
              ElementsAre("notes/paths.hpp", "shell/panel.hpp", "base/result.hpp"));
}

TEST(IncludeRules, PathsAndTargetsBelongToTheirFolders) {
  const struct {
    const char* path;
    const char* folder;
  } paths[] = {{"shell/shortcut/accelerator.hpp", "shell"}, {"gtk/webview/page_view.hpp", "gtk"},
               {"testing/fakes/fake_platform.hpp", "testing/fakes"}, {"testing/temp_dir.hpp", "testing"},
               {"notes.hpp", ""}, {"bench_support.hpp", ""}, {"notesx/a.hpp", ""}};
  for (const auto& c : paths) EXPECT_EQ(folder_of_path(c.path), c.folder) << c.path;
  const struct {
    const char* target;
    const char* folder;
  } targets[] = {{"kelpa_notes", "notes"},           {"kelpa_testing_invoke", "testing"},
                 {"kelpa_testing_fakes", "testing/fakes"}, {"kelpa_page", ""},
                 {"kelpa_notesx", ""},               {"PkgConfig::GTK", ""}};
  for (const auto& c : targets) EXPECT_EQ(folder_of_target(c.target), c.folder) << c.target;
}

TEST(IncludeRules, LinksAreReadFromBothKindsOfCall) {
  Links links;
  std::vector<std::string> test_programs;
  read_links("target_link_libraries(kelpa_shell PUBLIC kelpa_commands\n  kelpa_webview)\n"
             "# target_link_libraries(kelpa_shell PUBLIC kelpa_gtk)\n"
             "target_link_libraries (kelpa-invoke PRIVATE kelpa_commands)\n"
             "my_target_link_libraries(kelpa_base PUBLIC kelpa_gtk)\n"
             "if(KELPA_TESTS)\n"
             "  kelpa_add_tests(shell_tests\n"
             "    SOURCES panel_test.cpp placement_test.cpp\n"
             "    LIBRARIES kelpa_shell kelpa_testing_fakes)\n"
             "endif()\n",
             links, test_programs);
  EXPECT_THAT(links["kelpa_shell"], ElementsAre("kelpa_commands", "kelpa_webview"));
  EXPECT_THAT(links["kelpa-invoke"], ElementsAre("kelpa_commands"));
  EXPECT_THAT(links["shell_tests"], ElementsAre("kelpa_shell", "kelpa_testing_fakes"));
  EXPECT_FALSE(links.contains("kelpa_base"));
  EXPECT_THAT(test_programs, ElementsAre("shell_tests"));

  links["kelpa_testing_fakes"] = {"kelpa_testing", "kelpa_shell"};
  EXPECT_THAT(folders_reached(links, "shell_tests"),
              ElementsAre("commands", "shell", "testing", "testing/fakes", "webview"));
}

TEST(IncludeRules, AnIncludeOutsideTheAllowedFoldersIsReported) {
  EXPECT_THAT(forbidden_includes("notes/a.cpp",
                                 "#include \"notes/b.hpp\"\n#include \"base/result.hpp\"\n"
                                 "#include \"shell/panel.hpp\"\n#include \"elsewhere.hpp\"\n",
                                 {"notes", "base"}),
              ElementsAre("notes/a.cpp includes shell/panel.hpp", "notes/a.cpp includes elsewhere.hpp"));
}

}  // namespace
}  // namespace kelpa::testing
