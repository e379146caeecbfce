/*
 * Runs a table of good and bad keys through is_valid_date_key.
 */
#include "notes/date_key.hpp"

#include <gtest/gtest.h>

namespace kelpa::notes {
namespace {

// February 29 passes in 2000 but not in 1900, since a century must divide by 400. "2024-5-1"
// passes because month and day may have one digit.
TEST(DateKeyTest, AcceptsOnlyRealCalendarDays) {
  struct Case {
    const char* key;
    bool valid;
  } cases[] = {
      {"2024-05-01", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"1900-02-29", false},
      {"2023-02-29", false}, {"2024-04-31", false}, {"2024-12-31", true},  {"2024-13-01", false},
      {"2024-00-01", false}, {"2024-01-00", false}, {"2024-5-1", true},    {"2024-05-01.md", false},
      {"2024-05-01 ", false}, {" 2024-05-01", false}, {"", false},         {"2024-05", false},
      {"12345-01-01", false}, {"-2024-01-01", false}, {"2024-05-001", false}, {"2024--05-01", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_date_key(c.key), c.valid) << c.key;
}

}  // namespace
}  // namespace kelpa::notes
