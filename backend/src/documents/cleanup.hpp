// Uploads that never got past the provisional stage are dropped after a while: their bytes
// count against the organisation's allowance and nobody outside the uploader sees them.
#pragma once

#include <chrono>

namespace ostrel {
struct App;
}

namespace ostrel::documents {

// Removes provisional revisions created more than `age` ago, with their file and thumbnail.
void remove_stale_provisional(App& app, std::chrono::seconds age);

} // namespace ostrel::documents
