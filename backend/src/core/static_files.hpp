// Serves the UI's static build. A path that names no file falls back to index.html, the
// single-page application, which routes on the client.
#pragma once

#include "core/http.hpp"

namespace ostrel {

http::Handler static_files(std::filesystem::path root);
std::string content_type_for(const std::filesystem::path& path);

} // namespace ostrel
