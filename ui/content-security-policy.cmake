# Writes content-security-policy.txt (beside this file) as a C++ header, so that the backend and
# the desktop shell send the very same policy. Include this file, then call
# ostrel_content_security_policy_header(<folder>): it writes <folder>/content_security_policy.hpp
# and re-runs the configuration whenever the policy file changes.
set(OSTREL_CSP_SOURCE "${CMAKE_CURRENT_LIST_DIR}/content-security-policy.txt")

function(ostrel_content_security_policy_header folder)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OSTREL_CSP_SOURCE}")
  file(STRINGS "${OSTREL_CSP_SOURCE}" lines)
  set(directives "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(line MATCHES "[;\"\\\\]")
      message(FATAL_ERROR "content-security-policy.txt: a directive may not hold ; \" or \\: ${line}")
    endif()
    list(APPEND directives "${line}")
  endforeach()
  list(JOIN directives "; " OSTREL_CSP_TEXT)
  file(CONFIGURE OUTPUT "${folder}/content_security_policy.hpp" @ONLY CONTENT
"#pragma once
// Generated from ui/content-security-policy.txt; edit that file, not this one.
#include <string_view>

namespace ostrel {

inline constexpr std::string_view content_security_policy = \"@OSTREL_CSP_TEXT@\";

} // namespace ostrel
")
endfunction()
