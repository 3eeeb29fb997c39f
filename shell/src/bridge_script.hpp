#pragma once
#include "config.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace ostrel {

// Where a window's pages send calls that carry bytes; an empty base leaves them on
// the app scheme.
struct BridgeChannelAccess {
    std::string base_url;
    std::string token;
};

// Installs the bridge globals into every top-level page of the app's origin, before
// the page's own scripts run.
void add_bridge_script(WebKitUserContentManager* content, const Config& config,
                       const std::string& window_label, const BridgeChannelAccess& channel);

} // namespace ostrel
