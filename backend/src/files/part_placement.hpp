// Decides where a multipart part's bytes are written as they arrive. When every part but the
// last has one size, part n belongs at (n - 1) × that size of the whole file, so parts are
// written straight into one data file and completion needs no copy. A part whose place cannot
// be known for certain, or whose place is already taken or being written, is kept as a file
// of its own and copied at completion instead; so no part can ever overwrite another.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel::files {

struct UploadShape {
    std::uint64_t file_size = 0;
    int part_count = 0;
};

// A part already recorded in the data file (from the database, after a restart).
struct PlacedPart {
    int number = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

class PartPlacements;

// Held while a part is being written in place. Unless marked recorded, dropping it frees the
// place again (the body never arrived whole).
class PartClaim {
  public:
    PartClaim(std::shared_ptr<PartPlacements> owner, std::string upload_id, int number,
              std::uint64_t offset);
    ~PartClaim();
    PartClaim(const PartClaim&) = delete;
    PartClaim& operator=(const PartClaim&) = delete;

    std::uint64_t offset() const { return offset_; }
    void mark_recorded() { recorded_ = true; }

  private:
    std::shared_ptr<PartPlacements> owner_;
    std::string upload_id_;
    int number_;
    std::uint64_t offset_;
    bool recorded_ = false;
};

class PartPlacements : public std::enable_shared_from_this<PartPlacements> {
  public:
    // `placed` is read only the first time this process sees the upload.
    std::shared_ptr<PartClaim> claim(const std::string& upload_id, const UploadShape& shape,
                                     int number, std::uint64_t length,
                                     const std::vector<PlacedPart>& placed);
    bool knows(const std::string& upload_id) const;
    void forget(const std::string& upload_id);

  private:
    friend class PartClaim;
    struct Layout {
        std::optional<std::uint64_t> part_size;
        std::set<int> taken; // being written in place, or recorded there
    };
    void release(const std::string& upload_id, int number);

    mutable std::mutex mutex_;
    std::map<std::string, Layout, std::less<>> uploads_;
};

// The offset of part `number` of `length` bytes, and the part size that implies; nullopt when
// the shape leaves its place uncertain.
struct Place {
    std::uint64_t offset;
    std::uint64_t part_size;
};
std::optional<Place> place_of(const UploadShape& shape, int number, std::uint64_t length);

} // namespace ostrel::files
