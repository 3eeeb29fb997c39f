#pragma once
#include <webkit2/webkit2.h>

namespace ostrel {

class Shell;

inline constexpr const char* kAppScheme = "ostrel-app";

// Registers the app's own scheme: the embedded files, and the command bridge.
void register_app_scheme(Shell& shell, WebKitWebContext* context);

} // namespace ostrel
