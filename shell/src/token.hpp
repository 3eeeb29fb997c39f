#pragma once
// Random secrets that prove a caller is one the shell handed them to.
#include <string>
#include <string_view>

namespace ostrel {

// 32 random bytes as 64 hex characters.
std::string random_token();
// Compares in time independent of where the texts differ; an empty text never matches.
bool same_token(std::string_view a, std::string_view b);

} // namespace ostrel
