#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ostrel {

// UTC time in ISO 8601 with milliseconds and "Z"; such texts sort in time order.
std::string iso_time(std::chrono::system_clock::time_point when);
std::string now_iso();
std::string iso_after(std::chrono::seconds from_now);

} // namespace ostrel
