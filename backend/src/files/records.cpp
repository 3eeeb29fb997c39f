#include "files/records.hpp"

#include "app.hpp"
#include "core/clock.hpp"
#include "core/input_text.hpp"
#include "core/object_key.hpp"
#include "core/storage.hpp"
#include "organisations/rights.hpp"

namespace ostrel::files {

namespace {

// The rights category that governs each kind of key, in a project and in an organisation.
std::string project_category(std::string_view kind) {
    if (kind == "documents" || kind == "contracts" || kind == "procurement") {
        return std::string(kind);
    }
    if (kind == "mail-attachments") {
        return "mail";
    }
    if (kind == "photos") {
        return "quality_safety";
    }
    return {};
}

std::string organisation_category(std::string_view kind) {
    if (kind == "library" || kind == "documents") {
        return "documents";
    }
    if (kind == "tenders") {
        return "tenders";
    }
    return {};
}

bool may_use(Access& access, const FileRecord& record, bool) {
    auto kind = key_kind(record.key);
    if (!record.project_id.empty()) {
        auto project = access.project(record.organisation_id, record.project_id);
        if (!project) {
            return false;
        }
        auto category = project_category(kind);
        return category.empty() || access.may_use_category(*project, category);
    }
    if (!access.membership(record.organisation_id)) {
        return false;
    }
    auto category = organisation_category(kind);
    return category.empty() || rights::has_category(access.organisation_rights(record.organisation_id), category);
}

std::string header_safe_name(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        out.push_back(c < 0x20 || c == 0x7f || c == '"' || c == '\\' ? '_' : static_cast<char>(c));
    }
    return out.empty() ? "file" : out;
}

bool active_content(std::string_view type) {
    auto lowered = http::lower(type);
    return lowered.find("html") != std::string::npos || lowered.find("svg") != std::string::npos ||
           lowered.find("xml") != std::string::npos || lowered.find("javascript") != std::string::npos;
}

} // namespace

DestinationResult writable_destination(Access& access, std::string_view key, std::string_view organisation_id,
                                       std::string_view project_id) {
    if (auto problem = key_problem(key)) {
        return Refusal{400, *problem};
    }
    FileRecord probe{"", std::string(organisation_id), std::string(project_id), std::string(key), "", "", 0};
    if (!project_id.empty()) {
        if (!access.project(organisation_id, project_id)) {
            return Refusal{404, "Project not found"};
        }
    } else if (!access.membership(organisation_id)) {
        return Refusal{404, "Organisation not found"};
    }
    if (!may_use(access, probe, true)) {
        return Refusal{403, "You do not have permission to store files here"};
    }
    return Destination{std::string(organisation_id), std::string(project_id)};
}

std::uint64_t allowance_left(App& app, db::Connection& tx, std::string_view organisation_id) {
    auto row = tx.first("SELECT storage_allowance FROM organisations WHERE id = $1", {organisation_id});
    std::int64_t allowance = row && !(*row)[0].is_null() ? row->integer(0)
                                                          : static_cast<std::int64_t>(app.config.storage_allowance);
    auto used = tx.scalar("SELECT COALESCE(SUM(size), 0) FROM files WHERE organisation_id = $1", {organisation_id});
    return used >= allowance ? 0 : static_cast<std::uint64_t>(allowance - used);
}

void insert_record(db::Connection& tx, const FileRecord& record, std::string_view user_id) {
    tx.query("INSERT INTO files (id, organisation_id, project_id, storage_key, file_name, content_type, size, "
             "uploaded_by, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
             {record.id, record.organisation_id, record.project_id, record.key, record.file_name,
              safe_content_type(record.content_type), record.size, user_id, now_iso()});
}

json::object file_reference(const FileRecord& record) {
    return {{"documentId", record.id},
            {"key", record.key},
            {"fileName", record.file_name},
            {"contentType", safe_content_type(record.content_type)},
            {"size", record.size}};
}

std::optional<FileRecord> readable_record(App& app, Access& access, std::string_view key, bool for_write) {
    if (key_problem(key)) {
        return std::nullopt;
    }
    for (const auto& row : app.database->query(
             "SELECT id, organisation_id, project_id, storage_key, file_name, content_type, size FROM files "
             "WHERE storage_key = $1 ORDER BY created_at DESC",
             {key})) {
        FileRecord record{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5), row.integer(6)};
        if (may_use(access, record, for_write)) {
            return record;
        }
    }
    return std::nullopt;
}

http::Response send_file(App& app, const FileRecord& record, const http::Request& request) {
    auto path = app.store->find(record.organisation_id, record.id);
    if (!path) {
        return fail(404, "File not found");
    }
    http::Response response;
    response.file = *path;
    response.set_header("Content-Type", safe_content_type(record.content_type));
    bool download = request.query_or("download") == "true";
    bool preview = request.query_or("preview") == "true";
    auto disposition = (download || (!preview && active_content(record.content_type))) ? "attachment" : "inline";
    response.set_header("Content-Disposition",
                        std::string(disposition) + "; filename=\"" + header_safe_name(record.file_name) + "\"");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "private, no-cache");
    if (active_content(record.content_type)) {
        // Uploaded markup is shown, never run, on this origin.
        response.set_header("Content-Security-Policy", "sandbox");
    }
    return response;
}

} // namespace ostrel::files
