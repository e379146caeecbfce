/*
 * Checks and makes date keys. The check walks the text once from left to right: each reader moves
 * a shared position past what it took, so the parts must be read in order, and the key holds only
 * if the position ends at the end of the text.
 */
#include "notes/date_key.hpp"

#include <ctime>
#include <optional>

namespace kelpa::notes {

namespace {

// Reads 1 to max_digits ASCII digits at `pos`.
std::optional<int> read_number(std::string_view text, std::size_t& pos, std::size_t max_digits) {
  const std::size_t start = pos;
  int value = 0;
  // The digit limit leaves a fifth year digit unread, so "12345-01-01" fails at the dash.
  while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool read_dash(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '-') return false;
  ++pos;
  return true;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool is_valid_date_key(std::string_view text) {
  std::size_t pos = 0;
  const auto year = read_number(text, pos, 4);
  if (!year || !read_dash(text, pos)) return false;
  const auto month = read_number(text, pos, 2);
  if (!month || !read_dash(text, pos)) return false;
  const auto day = read_number(text, pos, 2);
  if (!day || pos != text.size()) return false;
  // The month range comes first because days_in_month indexes its table with month - 1; month 13
  // would read past the end.
  return *month >= 1 && *month <= 12 && *day >= 1 && *day <= days_in_month(*year, *month);
}

std::string today_date_key() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace kelpa::notes
