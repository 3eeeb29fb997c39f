// A streaming multipart/form-data parser: bytes are fed as they arrive and file contents
// are handed on in pieces, so an upload never has to fit in memory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct PartHeaders {
    std::string name;
    std::optional<std::string> filename;
    std::string content_type;
};

class MultipartParser {
  public:
    struct Callbacks {
        std::function<bool(const PartHeaders&)> on_part_begin; // return false to stop
        std::function<bool(std::string_view)> on_data;
        std::function<bool()> on_part_end;
    };

    MultipartParser(std::string_view boundary, Callbacks callbacks);

    // Returns false once the input is malformed or a callback asked to stop.
    bool feed(std::string_view data);
    bool finished() const { return state_ == State::done; }
    const std::string& error() const { return error_; }

  private:
    enum class State { preamble, after_boundary, headers, body, done, failed };

    bool step();
    bool fail(std::string message);
    bool parse_headers(std::string_view block);

    std::string delimiter_; // "\r\n--" + boundary
    Callbacks callbacks_;
    std::string pending_;
    State state_ = State::preamble;
    std::string error_;
    int parts_ = 0;
};

std::optional<std::string> multipart_boundary(std::string_view content_type);

} // namespace ostrel
