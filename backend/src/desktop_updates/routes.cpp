#include "desktop_updates/routes.hpp"

#include "app.hpp"
#include "core/json.hpp"

#include <boost/json/parse.hpp>
#include <fstream>
#include <sstream>

namespace ostrel::desktop_updates {

namespace {

constexpr std::uintmax_t manifest_limit = 256 * 1024;

std::filesystem::path release_dir(const App& app) {
    return app.config.data_dir / "releases";
}

http::Response no_release() {
    return fail(404, "No update is published");
}

// The manifest is handed on as the release script wrote it, after a check that it is one JSON
// object with the fields every client reads: a broken file should answer 404, not confuse
// clients into a failed update.
http::Response manifest(const App& app) {
    auto path = release_dir(app) / "latest.json";
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error || size > manifest_limit) {
        return no_release();
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    boost::system::error_code parse_error;
    auto value = boost::json::parse(text.str(), parse_error);
    auto* object = value.if_object();
    if (parse_error || !object || !object->contains("version") ||
        !(*object)["version"].is_string() || !object->contains("platforms") ||
        !(*object)["platforms"].is_object()) {
        return no_release();
    }
    auto response = json_reply(200, value);
    // A new release must reach the next check, not a cached copy of the last one.
    response.set_header("Cache-Control", "no-cache");
    return response;
}

http::Response package(const App& app, const http::Request& request) {
    auto name = request.param("name");
    if (!release_file_name_ok(name)) {
        return fail(404, "Not found");
    }
    auto path = release_dir(app) / name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        return fail(404, "Not found");
    }
    http::Response response;
    response.file = path;
    response.set_header("Content-Type", name.ends_with(".deb")
                                            ? "application/vnd.debian.binary-package"
                                            : "application/octet-stream");
    response.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    response.set_header("X-Content-Type-Options", "nosniff");
    return response;
}

} // namespace

bool release_file_name_ok(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '.' || c == '_' || c == '-' || c == '+' || c == '~';
        if (!plain) {
            return false;
        }
    }
    // The manifest has its own route; the folder may hold other things in time.
    return name.ends_with(".deb") || name.ends_with(".AppImage") || name.ends_with(".rpm");
}

void add_routes(http::Router& router, App& app) {
    // Public: the client checks before anyone signs in, and the packages are signed, so who
    // fetches them does not matter.
    router.add("GET", "/api/desktop-updates/latest.json", anyone(),
               [&app](http::Request&) { return manifest(app); });
    router.add("GET", "/api/desktop-updates/files/{name}", anyone(),
               [&app](http::Request& request) { return package(app, request); });
}

} // namespace ostrel::desktop_updates
