/*
 * Decides whether a storage key is acceptable and which rights its kind calls for. The kind is the
 * key's first segment. key_problem() checks the shape of the key before its kind, and
 * kind_rights() maps a kind and a level, project or organisation, to rights. Being a known kind
 * does not imply rights: "avatars" has none at either level.
 */
#include "core/object_key.hpp"

#include "core/router.hpp"

#include <array>

namespace ostrel {

bool is_known_key_kind(std::string_view kind) {
    static constexpr std::array<std::string_view, 8> kinds = {
        "documents", "contracts", "mail-attachments", "procurement",
        "tenders",   "photos",    "library",          "avatars"};
    for (auto known : kinds) {
        if (kind == known) {
            return true;
        }
    }
    return false;
}

// "documents" has rights at both levels, with different write keys; "library" and "tenders" have
// them only outside a project.
std::optional<KindRights> kind_rights(std::string_view kind, bool in_project) {
    if (in_project) {
        if (kind == "documents") {
            return KindRights{"documents", {"can_upload_documents"}};
        }
        if (kind == "contracts") {
            return KindRights{"contracts",
                              {"can_create_contracts", "can_edit_contracts",
                               "can_submit_progress_claims", "can_manage_variations"}};
        }
        if (kind == "procurement") {
            return KindRights{"procurement", {"can_create_procurement", "can_edit_procurement"}};
        }
        if (kind == "mail-attachments") {
            return KindRights{"mail", {"can_send_mail"}};
        }
        if (kind == "photos") {
            return KindRights{"quality_safety", {"can_upload_photos"}};
        }
        return std::nullopt;
    }
    if (kind == "library" || kind == "documents") {
        return KindRights{"documents", {"can_manage_organisation_documents"}};
    }
    if (kind == "tenders") {
        return KindRights{"tenders", {"can_respond_to_tenders"}};
    }
    return std::nullopt;
}

std::string_view key_kind(std::string_view key) {
    // Without a slash find() gives npos, so the whole key is returned as its kind.
    return key.substr(0, key.find('/'));
}

std::optional<std::string> key_problem(std::string_view key) {
    if (key.empty() || key.size() > 1024) {
        return "Invalid storage key";
    }
    if (key.front() == '/' || key.back() == '/') {
        return "Invalid storage key";
    }
    // unsigned char matters: where char is signed, UTF-8 bytes such as 0xC3 would be negative and
    // fall below 0x20.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            return "Invalid storage key";
        }
    }
    if (key.find("//") != std::string_view::npos) {
        return "Invalid storage key";
    }
    for (auto segment : http::split_path(key)) {
        // Whole segments are compared, so dots within a longer name are allowed.
        if (segment == "." || segment == "..") {
            return "Invalid storage key";
        }
    }
    // "documents" alone is a known kind but names no file, hence the demand for a slash.
    if (!is_known_key_kind(key_kind(key)) || key.find('/') == std::string_view::npos) {
        return "Unknown storage key kind";
    }
    return std::nullopt;
}

// The suffix is appended to the full key, so the kind stays the same: documents/a.pdf gives
// documents/a.pdf.thumbnail.png.
std::string thumbnail_key(std::string_view key) {
    return std::string(key) + ".thumbnail.png";
}

} // namespace ostrel
