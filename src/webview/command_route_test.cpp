/*
 * Exercises parse_command_route in both of its forms, with a byte key and without one, and then
 * the addresses it must refuse. No server or page is involved: the tests pass path and query as
 * text.
 */
#include "webview/command_route.hpp"

#include <gtest/gtest.h>

namespace kelpa::webview {
namespace {

TEST(ParseCommandRoute, ReadsCommandArgumentsAndByteKey) {
  auto request = parse_command_route(
      "/__invoke/save_pasted_image",
      "args=%7B%22noteFilePath%22%3A%22%2Fh%2Fa%20b.md%22%2C%22mimeType%22%3A%22image%2Fpng%22%7D&bytesKey=bytes");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->command, "save_pasted_image");
  EXPECT_EQ(request->args_json, R"({"noteFilePath":"/h/a b.md","mimeType":"image/png"})");
  EXPECT_EQ(request->bytes_key, "bytes");
}

TEST(ParseCommandRoute, ArgumentsDefaultToAnEmptyObject) {
  // With a byte key the body is taken by the bytes, so absent arguments need a stand-alone default
  // that is valid JSON.
  auto request = parse_command_route("/__invoke/x", "bytesKey=data");
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->args_json, "{}");
}

TEST(ParseCommandRoute, WithoutAByteKeyTheBodyIsTheArguments) {
  auto request = parse_command_route("/__invoke/list_library_notes", "");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->command, "list_library_notes");
  EXPECT_TRUE(request->body_is_arguments());
}

TEST(ParseCommandRoute, RefusesRequestsItCannotRead) {
  // Each row breaks one thing: the prefix, an empty name, a slash in the name, arguments without a
  // byte key, a bad escape, an empty key.
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "bytesKey=bytes"},
      {"/__invoke/", "bytesKey=bytes"},
      {"/__invoke/a/b", "bytesKey=bytes"},
      {"/__invoke/save_pasted_image", "args=%7B%7D"},
      {"/__invoke/save_pasted_image", "args=%zz&bytesKey=bytes"},
      {"/__invoke/save_pasted_image", "bytesKey="},
  };
  for (const auto& [path, query] : cases) {
    auto request = parse_command_route(path, query);
    // An assertion rather than an expectation, because error() on the next line is meant for a
    // failed result.
    ASSERT_FALSE(request.ok()) << path << "?" << query;
    EXPECT_TRUE(request.error().starts_with("kelpa could not read the request from the page: ")) << request.error();
  }
}

}  // namespace
}  // namespace kelpa::webview
