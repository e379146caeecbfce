#pragma once
// The page's commands travel as POSTs to the page's own scheme:
//   POST kelpa://localhost/__invoke/<command>            body: the JSON arguments
//   POST kelpa://localhost/__invoke/<command>?args=<JSON>&bytesKey=<key>
// The second form carries one large byte argument as the raw body (bytes
// passed as a script value cost seconds per megabyte); its other arguments
// come as URL-encoded JSON and the body becomes the byte buffer under <key>.
// A scheme request can be answered at any later time without touching the
// engine's JavaScript heap, which is what lets the file-system commands
// answer from the worker.

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::webview {

inline constexpr std::string_view kInvokePathPrefix = "/__invoke/";

struct UploadRequest {
  std::string command;
  std::string args_json;  // "{}" when the address carries none
  std::string bytes_key;  // empty: the body is the JSON arguments

  bool body_is_arguments() const { return bytes_key.empty(); }
};

bool is_upload_path(std::string_view path);

// `path` and `query` as they appear in the address (still encoded).
Result<UploadRequest> parse_upload_request(std::string_view path, std::string_view query);

}  // namespace kelpa::webview
