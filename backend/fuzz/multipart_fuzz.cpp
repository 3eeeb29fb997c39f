// libFuzzer target: the streaming multipart parser, fed in pieces whose sizes come from
// the input, must never crash, and must give the same parts whatever the chunking.
#include "core/multipart.hpp"

#include <cstdint>
#include <string>

namespace {

// Turns the parser's callbacks into one text trace, so that two runs over the same body can be
// compared as strings. The entry point takes the chunk size from the first byte, runs the
// remaining bytes once whole and once in pieces, and traps if the traces differ.
std::string run(std::string_view body, std::size_t chunk) {
    std::string trace;
    ostrel::MultipartParser parser("fuzz", {[&](const ostrel::PartHeaders& h) {
                                                trace += "[" + h.name + "|" +
                                                         h.filename.value_or("-") + "]";
                                                return true;
                                            },
                                            [&](std::string_view data) {
                                                // Data is appended with no mark between calls, so
                                                // where the parser splits it does not show in the
                                                // trace.
                                                trace.append(data);
                                                return true;
                                            },
                                            [&] {
                                                trace += "<end>";
                                                return true;
                                            }});
    bool ok = true;
    for (std::size_t at = 0; at < body.size() && ok; at += chunk) {
        ok = parser.feed(body.substr(at, chunk));
    }
    return trace + (ok ? "" : "<failed>") + (parser.finished() ? "<done>" : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Gives 1 to 17, as a byte of 20 gives 1 + 3 = 4; a step of 0 would keep the loop in run() at
    // one offset.
    std::size_t chunk = 1 + data[0] % 17;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto whole = run(body, body.size() + 1);
    auto pieces = run(body, chunk);
    // A body refused when fed whole is left out of the comparison.
    if (whole.find("<failed>") == std::string::npos && whole != pieces) {
        __builtin_trap();
    }
    ostrel::multipart_boundary(body);
    return 0;
}
