#pragma once
// A command with one large byte argument travels as the raw body of a POST
// to the page's own scheme, because bytes passed as a script value cost
// seconds per megabyte:
//   POST kelpa://localhost/__invoke/<command>?args=<JSON>&bytesKey=<key>
// The other arguments come as URL-encoded JSON; the body becomes the byte
// buffer under <key>.

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::webview {

inline constexpr std::string_view kInvokePathPrefix = "/__invoke/";

struct UploadRequest {
  std::string command;
  std::string args_json;  // "{}" when the address carries none
  std::string bytes_key;
};

bool is_upload_path(std::string_view path);

// `path` and `query` as they appear in the address (still encoded).
Result<UploadRequest> parse_upload_request(std::string_view path, std::string_view query);

}  // namespace kelpa::webview
