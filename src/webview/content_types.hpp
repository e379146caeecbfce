#pragma once
// The Content-Type the web view is told for a file, chosen by its extension.

#include <string_view>

namespace kelpa::webview {

// The type for the page's own files and for notebook images; unknown
// extensions get "application/octet-stream", which the web view never runs.
std::string_view content_type_for(std::string_view file_name);

}  // namespace kelpa::webview
