// The app's content security policy on the pages this server sends. The policy itself is
// ui/content-security-policy.txt, shared with the desktop shell; it runs scripts from the
// app's own files only, so markup that slips into a page (a mail body, a name) cannot run.
#pragma once

#include "content_security_policy.hpp"
#include "core/http.hpp"

#include <string>
#include <string_view>

namespace ostrel::http {

inline constexpr std::string_view content_security_policy_header = "Content-Security-Policy";

// Adds the policy to an HTML reply that carries none of its own. Inline so that the HTTP
// core, which links nothing else of ours, can use it.
inline void apply_page_policy(Response& response) {
    auto type = response.header("Content-Type");
    if (!type || !lower(*type).starts_with("text/html")) {
        return;
    }
    if (!response.header(content_security_policy_header)) {
        response.set_header(std::string(content_security_policy_header),
                            std::string(content_security_policy));
    }
}

} // namespace ostrel::http
