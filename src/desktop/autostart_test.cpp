// The login entry: where it lives, how its Exec line is written, which texts
// count as on, and the two commands through the real kelpa-invoke.
#include "desktop/autostart.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/invoke.hpp"
#include "testing/privileges.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::read_file;
using testing::write_file;

// The variables are passed as arguments, so no case touches the real environment. The last row
// shows that the home folder is looked at only when XDG_CONFIG_HOME can't be used.
TEST(AutostartEntryPath, FollowsTheBaseDirectoryRules) {
  const struct {
    const char* what;
    const char* xdg_config_home;
    const char* home;
    std::optional<std::string> expected;
  } cases[] = {
      {"XDG_CONFIG_HOME wins", "/cfg", "/home/me", "/cfg/autostart/dev.kelpa.Kelpa.desktop"},
      {"unset: ~/.config", nullptr, "/home/me", "/home/me/.config/autostart/dev.kelpa.Kelpa.desktop"},
      {"empty: ~/.config", "", "/home/me", "/home/me/.config/autostart/dev.kelpa.Kelpa.desktop"},
      {"relative is ignored", "cfg", "/home/me", "/home/me/.config/autostart/dev.kelpa.Kelpa.desktop"},
      {"no home at all", nullptr, nullptr, std::nullopt},
      {"a relative home is no home", nullptr, "me", std::nullopt},
      {"XDG_CONFIG_HOME needs no home", "/cfg", nullptr, "/cfg/autostart/dev.kelpa.Kelpa.desktop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = autostart_entry_path("dev.kelpa.Kelpa", c.xdg_config_home, c.home);
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.expected);
  }
}

// The raw strings hold the value exactly as it stands in the file, outer quotes included: /x/a$b
// is expected with two real backslashes before the $. An apostrophe forces quotes but takes no
// escape inside them. Tab and newline are in the reserved set too, yet they are refused, because
// the control character test comes first.
TEST(DesktopExecArgument, QuotesAndEscapesReservedCharacters) {
  const struct {
    std::string program;
    std::optional<std::string> expected;
  } cases[] = {
      {"/usr/bin/kelpa", "/usr/bin/kelpa"},
      {"kelpa", "kelpa"},
      {"/home/me/my apps/kelpa", "\"/home/me/my apps/kelpa\""},
      {"/opt/100%/kelpa", "/opt/100%%/kelpa"},
      {"/opt/50% off/kelpa", "\"/opt/50%% off/kelpa\""},
      // Inside quotes: \" \` \$ \\, each backslash then doubled once more.
      {"/x/a\"b", R"("/x/a\\"b")"},
      {"/x/a$b", R"("/x/a\\$b")"},
      {"/x/a`b", R"("/x/a\\`b")"},
      {"/x/a\\b", R"("/x/a\\\\b")"},
      {"/x/it's", R"("/x/it's")"},
      {"/x/new\nline", std::nullopt},
      {"/x/tab\there", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(desktop_exec_argument(c.program), c.expected);
  }
}

// The rows with spaces and CRLF depend on trimming both the line and the two sides of '='. The row
// with a second group fails if a new header stops ending the main group, and the empty file pins
// the default, which is on.
TEST(AutostartEntryEnabled, OnlyHiddenOrDisabledEntriesAreOff) {
  const struct {
    const char* what;
    const char* text;
    bool enabled;
  } cases[] = {
      {"a plain entry", "[Desktop Entry]\nType=Application\nExec=kelpa\n", true},
      {"Hidden=true", "[Desktop Entry]\nExec=kelpa\nHidden=true\n", false},
      {"Hidden=false", "[Desktop Entry]\nExec=kelpa\nHidden=false\n", true},
      {"spaces around =", "[Desktop Entry]\nHidden = true\n", false},
      {"CRLF lines", "[Desktop Entry]\r\nHidden=true\r\n", false},
      {"GNOME's switch off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"GNOME's switch on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      {"a comment is not a key", "[Desktop Entry]\n# Hidden=true\n", true},
      {"another group's key", "[Desktop Entry]\nExec=kelpa\n[Desktop Action x]\nHidden=true\n", true},
      {"an empty file", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(autostart_entry_enabled(c.text), c.enabled);
  }
}

// Each "false" row breaks one condition: the flag is there, the entry is off, the program isn't
// kelpa, or the main group has no Exec. In the last row the second group's Exec lacks the flag,
// but only the main group counts.
TEST(AutostartEntryIsOutdated, OnlyAnEnabledKelpaEntryWithoutBackground) {
  const struct {
    const char* what;
    const char* text;
    bool outdated;
  } cases[] = {
      {"written before --background", "[Desktop Entry]\nExec=/usr/bin/kelpa\n", true},
      {"a quoted path", "[Desktop Entry]\nExec=\"/opt/my apps/kelpa\"\n", true},
      {"already starts hidden", "[Desktop Entry]\nExec=/usr/bin/kelpa --background\n", false},
      {"turned off by the desktop", "[Desktop Entry]\nExec=kelpa\nHidden=true\n", false},
      {"some other program", "[Desktop Entry]\nExec=/usr/bin/other\n", false},
      {"no Exec line", "[Desktop Entry]\nName=kelpa\n", false},
      {"another group's Exec", "[Desktop Entry]\nExec=kelpa --background\n[Desktop Action x]\nExec=kelpa\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(autostart_entry_is_outdated(c.text), c.outdated);
  }
}

// Gives each test its own config and home folder under a temporary one, so the user's real login
// entry is never touched. Members are initialised in order of declaration, so `temp_` has to stay
// before the paths built from it, and `config_` before `entry_`. Neither folder is created here,
// which lets tests check that reading creates nothing.
class LaunchAtLogin : public ::testing::Test {
 protected:
  testing::TempDir temp_;
  fs::path config_ = temp_.path() / "config";
  fs::path home_ = temp_.path() / "home";
  fs::path entry_ = config_ / "autostart/dev.kelpa.Kelpa.desktop";

  // An empty `xdg` stands for `config_`, so this helper can't pass an empty XDG_CONFIG_HOME; the
  // path table above covers that case.
  testing::RunResult invoke(const std::string& command, const std::string& args, const std::string& xdg = "",
                            bool unprivileged = false) {
    return testing::invoke(
        command, args,
        {.environment = {"XDG_CONFIG_HOME=" + (xdg.empty() ? config_.string() : xdg), "HOME=" + home_.string()},
         .unprivileged = unprivileged});
  }
  testing::RunResult get(const std::string& xdg = "") { return invoke("get_launch_at_login", "{}", xdg); }
  testing::RunResult set(bool on, const std::string& xdg = "") {
    return invoke("set_launch_at_login", on ? R"({"enabled":true})" : R"({"enabled":false})", xdg);
  }
};

TEST_F(LaunchAtLogin, IsOffUntilAskedAndReadsTheTruthFromDisk) {
  EXPECT_EQ(get().out, "false\n");
  EXPECT_FALSE(fs::exists(config_)) << "asking must not create anything";

  auto run = set(true);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "true\n");
  ASSERT_TRUE(fs::is_regular_file(entry_));
  EXPECT_EQ(get().out, "true\n");

  // Removed by hand: off.
  fs::remove(entry_);
  EXPECT_EQ(get().out, "false\n");

  // Turned off from the desktop's own startup settings: off, and turning it
  // on again writes an entry that starts.
  write_file(entry_, "[Desktop Entry]\nType=Application\nName=kelpa\nExec=kelpa\nHidden=true\n");
  EXPECT_EQ(get().out, "false\n");
  // Turning it on replaces the whole file instead of editing it, which is why the Hidden line is
  // gone afterwards.
  EXPECT_EQ(set(true).out, "true\n");
  EXPECT_THAT(read_file(entry_), ::testing::Not(HasSubstr("Hidden")));

  run = set(false);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "false\n");
  EXPECT_FALSE(fs::exists(entry_));
  // Nothing left beside it either.
  EXPECT_TRUE(fs::is_empty(config_ / "autostart"));

  // With the file already gone, this must still succeed and answer off.
  run = set(false);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "false\n");
}

TEST_F(LaunchAtLogin, WritesAValidEntryThatStartsThisKelpa) {
  ASSERT_EQ(set(true).exit_code, 0);
  const std::string text = read_file(entry_);
  // Follows the same rule as kelpa_program: the "kelpa" beside the running kelpa-invoke, or the
  // bare name. The line expected below holds the path unescaped, so it must be one that needs no
  // quoting.
  const fs::path beside = fs::path(testing::kelpa_invoke_path()).parent_path() / "kelpa";
  const std::string program = fs::exists(beside) ? beside.string() : "kelpa";
  // The leading newline pins the key to the start of a line, so a longer key ending in "Exec"
  // can't match.
  EXPECT_THAT(text, HasSubstr("\nExec=" + program + " --background\n"));
  EXPECT_THAT(text, HasSubstr("\nType=Application\n"));
  EXPECT_THAT(text, ::testing::StartsWith("[Desktop Entry]\n"));

  // Skipping comes after the checks on the text, so those run even where the validator isn't
  // installed.
  if (!fs::exists("/usr/bin/desktop-file-validate")) GTEST_SKIP() << "needs desktop-file-validate";
  const auto check = testing::run_program({"desktop-file-validate", entry_.string()});
  EXPECT_EQ(check.exit_code, 0);
  EXPECT_EQ(check.out + check.err, "") << "no errors, warnings or hints";
}

// An entry from before --background is rewritten at start, so the login start
// keeps the panel hidden; an entry turned off, or none, is left alone.
TEST_F(LaunchAtLogin, AnOutdatedEntryIsRewrittenAndNothingElse) {
  // refresh_launch_at_login runs inside the test process, unlike get and set, so this process's
  // own variable has to point at the temporary folder. The old value is copied because setenv may
  // invalidate the pointer from getenv.
  const std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  EXPECT_TRUE(refresh_launch_at_login().ok());
  EXPECT_FALSE(fs::exists(config_)) << "no entry: nothing written";

  write_file(entry_, "[Desktop Entry]\nType=Application\nName=kelpa\nExec=kelpa\n");
  ASSERT_TRUE(refresh_launch_at_login().ok());
  EXPECT_THAT(read_file(entry_), HasSubstr(" --background\n"));
  EXPECT_EQ(get().out, "true\n");

  // Without its Hidden line this text would be outdated. A rewrite would turn the entry on again,
  // so the file must stay the same byte for byte.
  const std::string off = "[Desktop Entry]\nType=Application\nName=kelpa\nExec=kelpa\nHidden=true\n";
  write_file(entry_, off);
  ASSERT_TRUE(refresh_launch_at_login().ok());
  EXPECT_EQ(read_file(entry_), off);
  // Unset and empty both end up unset here, which autostart_entry_path treats alike.
  if (saved_config.empty()) {
    ::unsetenv("XDG_CONFIG_HOME");
  } else {
    ::setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  }
}

TEST_F(LaunchAtLogin, ARelativeConfigHomeFallsBackToTheHomeFolder) {
  // The answer is read back through the same fallback, so "true" shows that writing and reading
  // agree on the path.
  ASSERT_EQ(set(true, "relative/config").out, "true\n");
  EXPECT_TRUE(fs::is_regular_file(home_ / ".config/autostart/dev.kelpa.Kelpa.desktop"));
  EXPECT_FALSE(fs::exists(temp_.path() / "relative"));
}

TEST_F(LaunchAtLogin, AFolderItCannotWriteIsReportedAndNothingChanges) {
  if (testing::running_as_root() && !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv";
  const fs::path autostart = config_ / "autostart";
  fs::create_directories(autostart);
  // Others may read and enter these folders but not write to them. When the tests run as root,
  // that is what stops the unprivileged run.
  fs::permissions(config_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(autostart, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  // Without root, the command runs as the folder's owner, so the owner's write permission has to
  // go as well.
  if (!testing::running_as_root()) fs::permissions(autostart, fs::perms::owner_write, fs::perm_options::remove);

  auto run = invoke("set_launch_at_login", R"({"enabled":true})", "", true);
  EXPECT_EQ(run.exit_code, 1);
  // The folder already exists, so creating it succeeds and the failure comes from opening the
  // temporary file in it.
  EXPECT_EQ(run.err, "Couldn't write the login entry: Permission denied (os error 13)");
  EXPECT_TRUE(fs::is_empty(autostart));

  // An entry it may read but not remove stays, and stays reported as on.
  fs::permissions(autostart, fs::perms::owner_write, fs::perm_options::add);
  write_file(entry_, "[Desktop Entry]\nType=Application\nName=kelpa\nExec=kelpa\n");
  // Deleting a file needs write permission on its folder, not on the file. The folder is therefore
  // opened just long enough to place the entry, and the entry is made readable so that the last
  // query can still parse it.
  fs::permissions(entry_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (!testing::running_as_root()) fs::permissions(autostart, fs::perms::owner_write, fs::perm_options::remove);
  run = invoke("set_launch_at_login", R"({"enabled":false})", "", true);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "Couldn't remove the login entry: Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(entry_));
  // The failed removal must not change the answer: the entry is still on disk and still enabled.
  run = invoke("get_launch_at_login", "{}", "", true);
  EXPECT_EQ(run.out, "true\n") << run.err;
}

}  // namespace
}  // namespace kelpa::desktop
