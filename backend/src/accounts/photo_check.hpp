// A profile photo is decoded once, in a parse worker process (core/sandbox.hpp), before it is kept:
// its first bytes only say what it claims to be, and a small file can claim a size whose
// decoding would take every byte of memory of whoever shows it.
#pragma once

#include "accounts/image_kind.hpp"
#include "core/sandbox.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::accounts {

inline constexpr std::int64_t photo_side_limit = 16384;
inline constexpr std::int64_t photo_pixel_limit = 40'000'000;

struct PhotoSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The size the image's header declares; nullopt when the header cannot be read. Reads the
// header alone, so it is safe on any bytes and costs nothing whatever the size claimed.
std::optional<PhotoSize> declared_photo_size(std::string_view bytes, const ImageKind& kind);

// Why a photo of this size is refused, or nullopt when it is acceptable.
std::optional<std::string> photo_size_problem(const PhotoSize& size);

// The worker's side: decodes the job's input whole and answers "WIDTHxHEIGHT".
void add_photo_job_handlers(sandbox::JobHandlers& handlers);

// The server's side.
sandbox::Job photo_check_job(std::string bytes, const ImageKind& kind);

} // namespace ostrel::accounts
