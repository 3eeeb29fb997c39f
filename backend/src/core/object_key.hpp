// Storage keys come from clients, so they are checked before they touch the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// The first segments a key may start with (the kinds of stored file).
bool is_known_key_kind(std::string_view kind);
std::string_view key_kind(std::string_view key);

// The rights a kind of stored file needs where it is kept: any right in `category` to read
// it, one of `write_keys` to write or delete it. A kind with no rights at a level cannot be
// stored there at all.
struct KindRights {
    std::string_view category;
    std::vector<std::string_view> write_keys;
};
std::optional<KindRights> kind_rights(std::string_view kind, bool in_project);

// nullopt when the key is safe to use as a relative path; otherwise why not.
std::optional<std::string> key_problem(std::string_view key);

// Where the thumbnail drawn from the stored file `key` is kept. Whoever deletes the file
// deletes this too, whichever way the delete came.
std::string thumbnail_key(std::string_view key);

} // namespace ostrel
