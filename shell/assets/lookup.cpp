/*
 * Binary search over the generated table, which works only while that table stays sorted by key.
 */
#include "asset_table.hpp"

#include <algorithm>

namespace ostrel::assets {

std::optional<CompressedFile> find(std::string_view key) {
    const auto table = entries();
    const auto it = std::lower_bound(table.begin(), table.end(), key,
                                     [](const Entry& e, std::string_view k) { return e.key < k; });
    // lower_bound stops at the first key not below the wanted one, possibly another file's.
    if (it == table.end() || it->key != key)
        return std::nullopt;
    return CompressedFile{{blob() + it->offset, it->size}, it->original_size};
}

} // namespace ostrel::assets
