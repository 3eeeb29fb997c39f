// The object store. Objects are named by (tenant, key): the tenant is the owning
// organisation, so two tenants can never reach each other's bytes through a key.
// The local store keeps files under the data directory and signs its own part URLs;
// a store for an S3-compatible service implements the same interface (with SigV4
// presigned URLs in part_url).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Writes one object: bytes go to a temporary file, which commit() flushes and renames into
// place. An uncommitted writer removes its temporary file, so a failure leaves nothing.
class ObjectWriter {
  public:
    virtual ~ObjectWriter() = default;
    virtual void write(const char* data, std::size_t size) = 0;
    virtual void commit() = 0;
    virtual std::uint64_t size() const = 0;
};

// One part of a multipart upload as completion joins it: either written in place into the
// upload's data file at `offset`, or kept as a file of its own.
struct PartPiece {
    int number = 0;
    std::optional<std::uint64_t> offset;
    std::uint64_t size = 0;
};

struct PartUrlRequest {
    std::string upload_id;
    int part_number;
    std::chrono::system_clock::time_point expires;
};

class ObjectStore {
  public:
    virtual ~ObjectStore() = default;

    virtual std::unique_ptr<ObjectWriter> writer(std::string_view tenant, std::string_view key) = 0;
    // The local file holding the object, for streaming it out; nullopt when missing.
    virtual std::optional<std::filesystem::path> find(std::string_view tenant,
                                                      std::string_view key) = 0;
    virtual void remove(std::string_view tenant, std::string_view key) = 0;

    // Multipart uploads: parts arrive on signed URLs, then are joined in order.
    virtual std::string part_url(const PartUrlRequest& request) = 0;
    virtual void keep_part(std::string_view upload_id, int part_number,
                           const std::filesystem::path& received) = 0;
    virtual std::uint64_t part_size(std::string_view upload_id, int part_number) = 0;
    virtual void assemble(std::string_view upload_id, const std::vector<PartPiece>& pieces,
                          std::string_view tenant, std::string_view key) = 0;
    virtual void discard_upload(std::string_view upload_id) = 0;
};

class LocalStore final : public ObjectStore {
  public:
    LocalStore(std::filesystem::path root, std::string public_url, std::string signing_key);

    std::unique_ptr<ObjectWriter> writer(std::string_view tenant, std::string_view key) override;
    std::optional<std::filesystem::path> find(std::string_view tenant,
                                              std::string_view key) override;
    void remove(std::string_view tenant, std::string_view key) override;
    std::string part_url(const PartUrlRequest& request) override;
    void keep_part(std::string_view upload_id, int part_number,
                   const std::filesystem::path& received) override;
    std::uint64_t part_size(std::string_view upload_id, int part_number) override;
    void assemble(std::string_view upload_id, const std::vector<PartPiece>& pieces,
                  std::string_view tenant, std::string_view key) override;
    void discard_upload(std::string_view upload_id) override;

    // Parts whose place in the whole file is known are written straight into one data file per
    // upload, so that a complete upload becomes its object by a rename instead of a copy.
    std::filesystem::path part_data_file(std::string_view upload_id) const;
    void flush_part_data(std::string_view upload_id);
    // Removes a part kept as a file of its own (it was sent again, in place).
    void drop_part_file(std::string_view upload_id, int part_number);

    // The signature a part URL carries; checked by the server's own part endpoint.
    std::string part_signature(std::string_view upload_id, int part_number,
                               std::int64_t expires) const;
    bool part_signature_valid(std::string_view upload_id, int part_number, std::int64_t expires,
                              std::string_view signature) const;

  private:
    std::filesystem::path object_path(std::string_view tenant, std::string_view key) const;
    std::filesystem::path part_path(std::string_view upload_id, int part_number) const;

    std::filesystem::path root_;
    std::string public_url_;
    std::string signing_key_;
};

// Flush a directory entry (after a rename) so the new name survives a crash.
void sync_directory(const std::filesystem::path& directory);

} // namespace ostrel
