/*
 * Converts window states between an in-memory map and JSON text, and moves that text to and from
 * disk. Loading runs from file to text to document to one entry per label, and storing runs the
 * other way. Damage to the whole document costs every entry, while damage inside one entry costs
 * only that label. No state is kept between calls.
 */
#include "window_state_file.hpp"

#include <glib.h>
#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

using nlohmann::json;

std::optional<WindowState> state_from_json(const json& j) {
    if (!j.is_object() || !j.contains("width") || !j.contains("height"))
        return std::nullopt;
    const auto& w = j.at("width");
    const auto& h = j.at("height");
    // Sizes must be positive after conversion to int, because restoring a window hands them
    // straight to the toolkit's resize call.
    if (!w.is_number_integer() || !h.is_number_integer() || w.get<int>() <= 0 || h.get<int>() <= 0)
        return std::nullopt;
    WindowState s;
    s.width = w.get<int>();
    s.height = h.get<int>();
    // A position counts only as a pair: with x alone the entry still loads, but without a
    // position.
    if (j.contains("x") && j.contains("y") && j["x"].is_number_integer() &&
        j["y"].is_number_integer()) {
        s.x = j["x"].get<int>();
        s.y = j["y"].get<int>();
    }
    // An absent key gives the default, but a key of another type, such as 1 for maximized, throws
    // and is caught in parse_window_states.
    s.maximized = j.value("maximized", false);
    s.visible = j.value("visible", true);
    s.decorated = j.value("decorated", false);
    s.fullscreen = j.value("fullscreen", false);
    return s;
}

} // namespace

WindowStates parse_window_states(const std::string& text) {
    WindowStates states;
    // Passing false turns syntax errors into a discarded value instead of an exception.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return states;
    for (const auto& [label, value] : doc.items()) {
        try {
            if (auto s = state_from_json(value))
                states.emplace(label, *s);
        } catch (const json::exception&) {
            // A mistyped field drops that window's entry only.
        }
    }
    return states;
}

std::string serialize_window_states(const WindowStates& states) {
    json doc = json::object();
    for (const auto& [label, s] : states) {
        json j = {{"width", s.width},     {"height", s.height},       {"maximized", s.maximized},
                  {"visible", s.visible}, {"decorated", s.decorated}, {"fullscreen", s.fullscreen}};
        if (s.x && s.y) {
            j["x"] = *s.x;
            j["y"] = *s.y;
        }
        doc[label] = j;
    }
    return doc.dump(2);
}

WindowStates load_window_states(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return {};
    std::string text(contents, length);
    g_free(contents);
    return parse_window_states(text);
}

bool store_window_states(const std::string& path, const WindowStates& states) {
    gchar* dir = g_path_get_dirname(path.c_str());
    // The result is not checked here: without the directory, the write below fails and returns
    // false.
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    const std::string text = serialize_window_states(states);
    return g_file_set_contents(path.c_str(), text.c_str(), static_cast<gssize>(text.size()),
                               nullptr);
}

} // namespace ostrel
