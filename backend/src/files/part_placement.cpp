/*
 * Works out where a part lies in the whole file and keeps account, per upload, of the numbers in
 * use. place_of does the arithmetic from the declared size and one part's length; claim adds that
 * the parts of an upload must agree on one part size and that a number is held once. A claim
 * destroyed unrecorded gives its number back. The registry must be owned by a shared_ptr, since
 * claims share it.
 */
#include "files/part_placement.hpp"

namespace ostrel::files {

std::optional<Place> place_of(const UploadShape& shape, int number, std::uint64_t length) {
    const auto size = shape.file_size;
    const auto count = static_cast<std::uint64_t>(shape.part_count);
    if (number < 1 || static_cast<std::uint64_t>(number) > count || length > size) {
        return std::nullopt;
    }
    if (count == 1) {
        return length == size ? std::optional<Place>(Place{0, size}) : std::nullopt;
    }
    std::uint64_t part_size = 0;
    // Any part but the last shows the part size directly; the last one implies it. For 25 bytes in
    // 3 parts, part 2 with 10 bytes starts at 10, and part 3 with 5 gives (25 - 5) / 2 = 10 and
    // starts at 20.
    if (static_cast<std::uint64_t>(number) < count) {
        part_size = length;
    } else if ((size - length) % (count - 1) == 0) {
        part_size = (size - length) / (count - 1);
    } else {
        return std::nullopt;
    }
    // Every part but the last has part_size bytes and the last has 1 to part_size.
    if (part_size == 0 || (count - 1) * part_size >= size || size > count * part_size) {
        return std::nullopt;
    }
    return Place{(static_cast<std::uint64_t>(number) - 1) * part_size, part_size};
}

PartClaim::PartClaim(std::shared_ptr<PartPlacements> owner, std::string upload_id, int number,
                     std::uint64_t offset)
    : owner_(std::move(owner)), upload_id_(std::move(upload_id)), number_(number), offset_(offset) {
}

PartClaim::~PartClaim() {
    if (!recorded_) {
        owner_->release(upload_id_, number_);
    }
}

std::shared_ptr<PartClaim> PartPlacements::claim(const std::string& upload_id,
                                                 const UploadShape& shape, int number,
                                                 std::uint64_t length,
                                                 const std::vector<PlacedPart>& placed) {
    auto place = place_of(shape, number, length);
    if (!place) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    auto [it, fresh] = uploads_.try_emplace(upload_id);
    auto& layout = it->second;
    // Only a new entry is filled from the recorded parts; an existing one also counts parts still
    // being written.
    if (fresh) {
        for (const auto& part : placed) {
            layout.taken.insert(part.number);
            if (auto known = place_of(shape, part.number, part.size)) {
                layout.part_size = known->part_size;
            }
        }
    }
    // Places worked out from different part sizes could overlap, so a part that implies another
    // size is not placed.
    if (layout.taken.contains(number) ||
        (layout.part_size && *layout.part_size != place->part_size)) {
        return nullptr;
    }
    layout.part_size = place->part_size;
    layout.taken.insert(number);
    return std::make_shared<PartClaim>(shared_from_this(), upload_id, number, place->offset);
}

bool PartPlacements::knows(const std::string& upload_id) const {
    std::lock_guard lock(mutex_);
    return uploads_.contains(upload_id);
}

void PartPlacements::forget(const std::string& upload_id) {
    std::lock_guard lock(mutex_);
    uploads_.erase(upload_id);
}

void PartPlacements::release(const std::string& upload_id, int number) {
    std::lock_guard lock(mutex_);
    if (auto it = uploads_.find(upload_id); it != uploads_.end()) {
        it->second.taken.erase(number);
    }
}

} // namespace ostrel::files
