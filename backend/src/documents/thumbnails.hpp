// Thumbnails of PDFs (first page) and pictures, drawn one at a time by a helper process so
// that no request waits for a rendering it did not ask for. Uploads queue their thumbnail; a
// request for one not made yet moves it to the front and is answered when it is drawn.
#pragma once

#include "core/object_key.hpp"
#include "core/sandbox.hpp"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {
struct App;
}

namespace ostrel::documents {

struct Revision;

inline constexpr int thumbnail_width = 356; // twice the 178 × 120 tile, for sharp screens
inline constexpr int thumbnail_height = 240;

bool has_thumbnail_kind(std::string_view content_type);

// PNG bytes of the file's thumbnail; nullopt when it cannot be drawn.
std::optional<std::string> draw_thumbnail(const std::filesystem::path& file,
                                          std::string_view content_type);

// Shared (held by shared_ptr): a job that ends after the routes are gone finds no one to tell.
class Thumbnails : public std::enable_shared_from_this<Thumbnails> {
  public:
    explicit Thumbnails(App& app);
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    void request(const std::string& id);
    // Called with the stored thumbnail, or nullopt and why there is none (may be empty).
    using Ready = std::function<void(std::optional<std::filesystem::path>, std::string why)>;
    // At once when the answer is known; otherwise the revision moves to the front of the queue
    // and `done` is called when its drawing ends.
    void obtain(const Revision& revision, Ready done);
    void forget(const std::string& organisation_id, const std::string& id);

  private:
    void start_next();
    void finished(const std::string& id, const std::string& organisation_id,
                  const sandbox::Outcome& outcome);

    App& app_;
    std::mutex mutex_;
    std::deque<std::string> queue_;
    std::optional<std::string> busy_; // one drawing at a time leaves the other helper free
    std::map<std::string, std::vector<Ready>> waiting_;
};

} // namespace ostrel::documents
