// Downloads produced on demand (ZIPs, combined PDFs): a helper job writes the file, and the
// reply sends it and removes it.
#pragma once

#include "app.hpp"
#include "core/sandbox.hpp"

namespace ostrel::documents {

http::Response produced(const std::filesystem::path& path, std::string_view type,
                        std::string_view name);
// Runs the export's job; the reply is the produced file, or `failed` and the helper's reason.
http::Response export_later(App& app, sandbox::Job job, std::filesystem::path output,
                            std::string_view type, std::string_view name, int failed_status,
                            std::string failed);

} // namespace ostrel::documents
