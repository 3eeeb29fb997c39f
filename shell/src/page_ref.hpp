#pragma once
// One page shown in a shell window: the window's label and which load of that
// window it is. Work a page starts belongs to it and ends when the page goes.
#include <cstdint>
#include <string>

namespace ostrel {

struct PageRef {
    std::string label;
    std::uint64_t load = 0;
};

} // namespace ostrel
