/*
 * Escapes text for HTML content and quoted attributes. Input is not checked for existing entities,
 * so "&lt;" becomes "&amp;lt;" and text must be escaped exactly once.
 */
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

inline std::string html_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

} // namespace ostrel
