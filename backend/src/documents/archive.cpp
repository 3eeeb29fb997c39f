/*
 * Prepares entry names for a zip file, writes the archive to disk and picks the path it goes to.
 * write_zip uses names as given, and libzip refuses a second entry of the same name, so names
 * should pass through unique_names first.
 */
#include "documents/archive.hpp"

#include "core/crypto.hpp"

#include <chrono>
#include <set>
#include <zip.h>

namespace ostrel::documents {

namespace {

// Discarding frees the handle without writing, so an early return in write_zip leaves no
// half-built archive.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// "plan.pdf" becomes "plan (2).pdf". A leading dot does not start an extension, so ".env" becomes
// ".env (2)".
std::string numbered(const std::string& name, int number) {
    auto dot = name.rfind('.');
    auto suffix = " (" + std::to_string(number) + ")";
    if (dot == std::string::npos || dot == 0) {
        return name + suffix;
    }
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// A name inside an archive must not climb out of the folder it is unpacked in.
std::string safe_entry_name(const std::string& name) {
    std::string out;
    for (char c : name) {
        // Without the cast, UTF-8 bytes could be negative where char is signed and would turn into
        // underscores.
        out.push_back(c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 ? '_' : c);
    }
    if (out.empty() || out == "." || out == "..") {
        out = "document";
    }
    return out;
}

} // namespace

std::vector<std::string> unique_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> taken;
    for (const auto& given : names) {
        auto name = safe_entry_name(given);
        auto candidate = name;
        // Counts from the clean name each time, so three "a.pdf" give "a.pdf", "a (2).pdf" and "a
        // (3).pdf". Results keep the input's order.
        for (int number = 2; taken.contains(candidate); ++number) {
            candidate = numbered(name, number);
        }
        taken.insert(candidate);
        out.push_back(candidate);
    }
    return out;
}

bool write_zip(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& output) {
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(output.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        return false;
    }
    for (const auto& entry : entries) {
        zip_source_t* source = zip_source_file(archive.get(), entry.source.c_str(), 0, -1);
        if (!source) {
            return false;
        }
        // On success the archive owns the source; on failure it must be freed here.
        auto index = zip_file_add(archive.get(), entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
    }
    // The source files are read only now, so they must still exist.
    if (zip_close(archive.get()) != 0) {
        return false;
    }
    // A successful close has already freed the handle, so the deleter must not run.
    archive.release();
    return true;
}

std::filesystem::path export_path(const std::filesystem::path& data_dir, std::string_view suffix) {
    auto directory = data_dir / "exports";
    std::filesystem::create_directories(directory);
    auto cutoff = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::error_code ignored;
    // Each call clears exports last written over an hour ago.
    for (const auto& old : std::filesystem::directory_iterator(directory, ignored)) {
        if (old.last_write_time(ignored) < cutoff) {
            std::filesystem::remove(old.path(), ignored);
        }
    }
    return directory / (crypto::random_id() + std::string(suffix));
}

} // namespace ostrel::documents
