/*
 * Makes tokens from the kernel's random generator as lowercase hex text, and compares two such
 * texts without stopping at the first difference.
 */
#include "token.hpp"

#include <cstddef>
#include <sys/random.h>

namespace ostrel {

std::string random_token() {
    unsigned char raw[32];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked, so each round requests only the rest.
    while (got < sizeof raw) {
        const ssize_t n = getrandom(raw + got, sizeof raw - got, 0);
        if (n > 0)
            got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char c : raw) {
        // High half first: byte 0x3f becomes "3f".
        token += kHex[c >> 4];
        token += kHex[c & 15];
    }
    return token;
}

bool same_token(std::string_view a, std::string_view b) {
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace ostrel
