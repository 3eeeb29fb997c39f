#pragma once
#include "config.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace ostrel {

// Installs the bridge globals into every top-level page of the app's origin, before
// the page's own scripts run.
void add_bridge_script(WebKitUserContentManager* content, const Config& config,
                       const std::string& window_label);

} // namespace ostrel
