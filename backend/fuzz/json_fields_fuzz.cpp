// libFuzzer target: the JSON and form field readers. Whatever a body holds, a reader either
// refuses it with a 400 (http::Refusal) or returns text within its cap and valid UTF-8, and a
// whole number within its range.
#include "core/input_text.hpp"
#include "core/json.hpp"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

template <class Read> void read_refusable(Read read) {
    try {
        read();
    } catch (const ostrel::http::Refusal& refusal) {
        check(refusal.response.status == 400);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    ostrel::http::Request request;
    request.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    request.headers.emplace_back("content-type", data[0] % 2 ? "application/json"
                                                             : "application/x-www-form-urlencoded");
    read_refusable([&] {
        auto fields = ostrel::read_fields(request);
        for (const auto& field : fields) {
            std::string_view key(field.key().data(), field.key().size());
            bool is_number = field.value().is_int64();
            read_refusable([&] {
                auto text = ostrel::field_text(fields, key, 16);
                check(text.size() <= 16 || is_number);
                check(ostrel::valid_utf8(text));
            });
            read_refusable([&] {
                auto number = ostrel::field_integer(fields, key, 7, -1000, 1000);
                check(number == 7 || (number >= -1000 && number <= 1000));
            });
            ostrel::field_flag(fields, key);
        }
    });
    return 0;
}
