/*
 * Turns clock readings into one fixed text form; the other functions go through iso_time, so their
 * results can be compared with each other.
 */
#include "core/clock.hpp"

#include <cstdio>
#include <ctime>

namespace ostrel {

std::string iso_time(std::chrono::system_clock::time_point when) {
    // 1234 ms after the epoch splits into 1 s for gmtime_r and 234 for the fraction, ending in
    // "01.234Z".
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

std::string now_iso() {
    return iso_time(std::chrono::system_clock::now());
}

std::string iso_after(std::chrono::seconds from_now) {
    return iso_time(std::chrono::system_clock::now() + from_now);
}

} // namespace ostrel
