/*
 * Keeps objects as files under a root directory and gives each its final name only once its bytes
 * are complete. Single objects go through LocalWriter; multipart uploads gather in a directory of
 * their own, as numbered files or as ranges of one data file, and assemble turns them into an
 * object. Both routes end in publish, which flushes, closes, renames and then syncs the directory,
 * in that order. Part URLs carry an HMAC over upload, part and expiry, which part_signature_valid
 * computes again to check.
 */
#include "core/storage.hpp"

#include "core/crypto.hpp"
#include "core/http.hpp"

#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Owns a file descriptor and closes it however the scope is left. The destructor ignores a failing
// close; code that must know calls close() itself.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void close() {
        // The descriptor counts as gone even when close fails, so it is forgotten before the
        // throw; otherwise the destructor would close the same number again, perhaps by then
        // another thread's file.
        if (fd_ >= 0 && ::close(fd_) != 0) {
            fd_ = -1;
            throw std::runtime_error("closing a stored file failed");
        }
        fd_ = -1;
    }

  private:
    int fd_;
};

std::atomic<std::uint64_t> temp_counter{0};

// The process id, counter and random tail keep names apart between processes and threads; O_EXCL
// at the callers turns a clash that still happens into an error.
fs::path temp_name(const fs::path& directory) {
    return directory / ("object-" + std::to_string(::getpid()) + "-" +
                        std::to_string(++temp_counter) + "-" + crypto::random_id(8));
}

// write may take fewer bytes than asked: of 10 bytes it may store 4, and the next round sends the
// 6 left from data + 4.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        auto n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("writing a stored file failed");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void append_file(int out, const fs::path& source) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        throw std::runtime_error("a stored part is missing");
    }
    for (;;) {
        // Null offsets make the kernel advance both descriptors' own positions, so a later round,
        // or the fallback below, goes on where the last copy stopped. Zero means the end of the
        // source.
        auto copied = ::copy_file_range(in.get(), nullptr, out, nullptr, 1 << 30, 0);
        if (copied == 0) {
            return;
        }
        if (copied > 0) {
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        // Fall back to plain reads and writes where the kernel cannot copy between these files.
        std::vector<char> buffer(1 << 20);
        for (;;) {
            auto n = ::read(in.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                throw std::runtime_error("reading a stored part failed");
            }
            if (n == 0) {
                return;
            }
            write_all(out, buffer.data(), static_cast<std::size_t>(n));
        }
    }
}

// Flushes, closes and renames a finished temporary file to its final name.
void publish(Descriptor& fd, const fs::path& temp, const fs::path& final_path) {
    // Flushing before the rename keeps a crash from leaving the final name on incomplete contents.
    if (::fsync(fd.get()) != 0) {
        throw std::runtime_error("flushing a stored file failed");
    }
    fd.close();
    fs::create_directories(final_path.parent_path());
    // Replaces an existing object in one step, but works only within one filesystem.
    fs::rename(temp, final_path);
    sync_directory(final_path.parent_path());
}

class LocalWriter final : public ObjectWriter {
  public:
    // temp_ must stay declared before fd_: members are initialised in declaration order, and
    // opening fd_ reads temp_.
    LocalWriter(fs::path temp, fs::path final_path)
        : temp_(std::move(temp)), final_(std::move(final_path)),
          fd_(::open(temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600)) {
        if (fd_.get() < 0) {
            throw std::runtime_error("cannot create a temporary object file");
        }
    }
    ~LocalWriter() override {
        if (!committed_) {
            std::error_code ignored;
            fs::remove(temp_, ignored);
        }
    }
    void write(const char* data, std::size_t size) override {
        write_all(fd_.get(), data, size);
        size_ += size;
    }
    void commit() override {
        publish(fd_, temp_, final_);
        // Set only after publish returns, so a throw leaves the temporary file to the destructor.
        committed_ = true;
    }
    std::uint64_t size() const override { return size_; }

  private:
    fs::path temp_;
    fs::path final_;
    Descriptor fd_;
    std::uint64_t size_ = 0;
    bool committed_ = false;
};

} // namespace

// Best effort: a directory that cannot be opened or flushed raises no error.
void sync_directory(const fs::path& directory) {
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        ::fsync(fd.get());
    }
}

// Keeping tmp and multipart under the same root as objects is what lets publishing be a rename.
LocalStore::LocalStore(fs::path root, std::string public_url, std::string signing_key)
    : root_(std::move(root)), public_url_(std::move(public_url)),
      signing_key_(std::move(signing_key)) {
    fs::create_directories(root_ / "objects");
    fs::create_directories(root_ / "multipart");
    fs::create_directories(root_ / "tmp");
}

fs::path LocalStore::object_path(std::string_view tenant, std::string_view key) const {
    return root_ / "objects" / std::string(tenant) / std::string(key);
}

// Part 3 of upload abc is multipart/abc/3; a number cannot clash with the data file in the same
// directory.
fs::path LocalStore::part_path(std::string_view upload_id, int part_number) const {
    return root_ / "multipart" / std::string(upload_id) / std::to_string(part_number);
}

std::unique_ptr<ObjectWriter> LocalStore::writer(std::string_view tenant, std::string_view key) {
    return std::make_unique<LocalWriter>(temp_name(root_ / "tmp"), object_path(tenant, key));
}

std::optional<fs::path> LocalStore::find(std::string_view tenant, std::string_view key) {
    auto path = object_path(tenant, key);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        return path;
    }
    return std::nullopt;
}

void LocalStore::remove(std::string_view tenant, std::string_view key) {
    std::error_code ignored;
    fs::remove(object_path(tenant, key), ignored);
}

std::string LocalStore::part_signature(std::string_view upload_id, int part_number,
                                       std::int64_t expires) const {
    // The newlines keep the fields apart: without them part 1 expiring at 23 and part 12 expiring
    // at 3 would sign the same text.
    auto message = "PUT\n" + std::string(upload_id) + "\n" + std::to_string(part_number) + "\n" +
                   std::to_string(expires);
    return crypto::hmac_sha256_hex(signing_key_, message);
}

bool LocalStore::part_signature_valid(std::string_view upload_id, int part_number,
                                      std::int64_t expires, std::string_view signature) const {
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // A URL still works during the second it expires in. The expiry is part of the signed text, so
    // a changed one fails the comparison below.
    if (expires < now) {
        return false;
    }
    return crypto::equal_constant_time(part_signature(upload_id, part_number, expires), signature);
}

std::string LocalStore::part_url(const PartUrlRequest& request) {
    auto expires =
        std::chrono::duration_cast<std::chrono::seconds>(request.expires.time_since_epoch())
            .count();
    return public_url_ + "/api/files/parts/" + request.upload_id + "/" +
           std::to_string(request.part_number) + "?expires=" + std::to_string(expires) +
           "&signature=" + part_signature(request.upload_id, request.part_number, expires);
}

// Moves the received file into the upload's directory, replacing an earlier copy of the same part.
// The file must lie on the store's filesystem, since it is renamed and not copied.
void LocalStore::keep_part(std::string_view upload_id, int part_number, const fs::path& received) {
    auto path = part_path(upload_id, part_number);
    fs::create_directories(path.parent_path());
    {
        Descriptor fd(::open(received.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0 || ::fsync(fd.get()) != 0) {
            throw std::runtime_error("flushing a received part failed");
        }
    }
    fs::rename(received, path);
    sync_directory(path.parent_path());
}

std::uint64_t LocalStore::part_size(std::string_view upload_id, int part_number) {
    std::error_code ec;
    auto size = fs::file_size(part_path(upload_id, part_number), ec);
    return ec ? 0 : size;
}

fs::path LocalStore::part_data_file(std::string_view upload_id) const {
    auto directory = root_ / "multipart" / std::string(upload_id);
    fs::create_directories(directory);
    return directory / "data";
}

// Opened without O_CREAT, so a data file that does not exist is an error rather than an empty
// success.
void LocalStore::flush_part_data(std::string_view upload_id) {
    auto path = root_ / "multipart" / std::string(upload_id) / "data";
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::fdatasync(fd.get()) != 0) {
        throw std::runtime_error("flushing a received part failed");
    }
}

void LocalStore::drop_part_file(std::string_view upload_id, int part_number) {
    std::error_code ignored;
    fs::remove(part_path(upload_id, part_number), ignored);
}

namespace {

// True when the pieces, in order, are all in the data file and cover it from its start
// without a gap: then the data file is the object as it stands.
bool pieces_tile_from_start(const std::vector<PartPiece>& pieces, std::uint64_t& total) {
    total = 0;
    for (const auto& piece : pieces) {
        // Pieces at 0 of size 5 and at 5 of size 3 give a total of 8; a second piece at 6, or one
        // in a file of its own, ends the check.
        if (!piece.offset || *piece.offset != total) {
            return false;
        }
        total += piece.size;
    }
    return true;
}

// Reads at its own position and leaves the descriptor's alone, so pieces may lie in any order in
// the source. A copy of 0 bytes means the file ends before the piece does, which is an error.
void copy_range(int in, std::uint64_t offset, std::uint64_t size, int out) {
    auto position = static_cast<off_t>(offset);
    while (size > 0) {
        auto copied = ::copy_file_range(in, &position, out, nullptr, size, 0);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied <= 0) {
            throw std::runtime_error("copying a stored part failed");
        }
        size -= static_cast<std::uint64_t>(copied);
    }
}

} // namespace

// Takes the pieces in the order given. If they tile the data file, that file becomes the object
// itself; otherwise they are copied one after another into a temporary file, and the upload's own
// files stay until discard_upload.
void LocalStore::assemble(std::string_view upload_id, const std::vector<PartPiece>& pieces,
                          std::string_view tenant, std::string_view key) {
    auto data = root_ / "multipart" / std::string(upload_id) / "data";
    std::uint64_t total = 0;
    if (pieces_tile_from_start(pieces, total)) {
        Descriptor fd(::open(data.c_str(), O_WRONLY | O_CLOEXEC));
        // Cuts off bytes beyond the last piece, such as the tail of a longer earlier write.
        if (fd.get() < 0 || ::ftruncate(fd.get(), static_cast<off_t>(total)) != 0) {
            throw std::runtime_error("a stored part is missing");
        }
        publish(fd, data, object_path(tenant, key));
        return;
    }
    auto temp = temp_name(root_ / "tmp");
    Descriptor out(::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        throw std::runtime_error("cannot create a temporary object file");
    }
    try {
        // May fail to open when no piece was written in place; that matters only once a piece with
        // an offset comes up.
        Descriptor in_place(::open(data.c_str(), O_RDONLY | O_CLOEXEC));
        for (const auto& piece : pieces) {
            if (!piece.offset) {
                append_file(out.get(), part_path(upload_id, piece.number));
            } else if (in_place.get() < 0) {
                throw std::runtime_error("a stored part is missing");
            } else {
                copy_range(in_place.get(), *piece.offset, piece.size, out.get());
            }
        }
        publish(out, temp, object_path(tenant, key));
    } catch (...) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        throw;
    }
}

void LocalStore::discard_upload(std::string_view upload_id) {
    std::error_code ignored;
    fs::remove_all(root_ / "multipart" / std::string(upload_id), ignored);
}

} // namespace ostrel
