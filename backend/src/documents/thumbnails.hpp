// Thumbnails of PDFs (first page) and pictures, made by one background worker so that no
// request waits for a rendering it did not ask for. Uploads queue their thumbnail; a request
// for one not made yet moves it to the front and waits a little for it.
#pragma once

#include "core/object_key.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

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

class Thumbnails {
  public:
    explicit Thumbnails(App& app);
    ~Thumbnails();
    Thumbnails(const Thumbnails&) = delete;
    Thumbnails& operator=(const Thumbnails&) = delete;

    void request(const std::string& id);
    // The stored thumbnail, made first when needed; nullopt when there is none.
    std::optional<std::filesystem::path> obtain(const Revision& revision,
                                                std::chrono::milliseconds patience);
    void forget(const std::string& organisation_id, const std::string& id);

  private:
    void run(std::stop_token stop);
    void make(const std::string& id);
    bool pending(const std::string& id) const;

    App& app_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::string> queue_;
    std::set<std::string> busy_;
    std::jthread worker_;
};

} // namespace ostrel::documents
