#pragma once

namespace ostrel {

struct App;

// Creates the demo organisations, projects and people (idempotent: an existing demo
// administrator means the data is already there).
void seed_demo(App& app);

} // namespace ostrel
