/*
 * Packs work on document files into jobs for the helper process and supplies the handlers that
 * carry them out there. A job is a kind and a list of strings, so each builder and its handler
 * must agree on the order of the arguments. Page counts come back as decimal text, page text and
 * thumbnails as raw bytes, while merges and ZIPs write to a given path and answer with an empty
 * string. Handlers report failure by throwing JobError.
 */
#include "documents/parse_jobs.hpp"

#include "documents/archive.hpp"
#include "documents/pdf.hpp"
#include "documents/thumbnails.hpp"

#include <charconv>

namespace ostrel::documents {

namespace {

using Arguments = std::vector<std::string>;

// Each name is used twice, by the job builder and as the handler's key; sharing the constant keeps
// the two in step.
constexpr std::string_view page_count_kind = "pdf-page-count";
constexpr std::string_view page_text_kind = "pdf-page-text";
constexpr std::string_view thumbnail_kind = "thumbnail";
constexpr std::string_view merge_kind = "merge-pdfs";
constexpr std::string_view zip_kind = "zip";

const std::string& argument(const Arguments& arguments, std::size_t index) {
    if (index >= arguments.size()) {
        throw sandbox::JobError("the job is incomplete");
    }
    return arguments[index];
}

// Accepts text only if all of it is a number: "12a", " 3" and an empty string give nullopt, as
// does a value too large for int. "-1" does parse, so range checks are left to the user of the
// result.
std::optional<int> number(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Exports read many files and write one large one, so they get more time than a page.
sandbox::Limits export_limits() {
    sandbox::Limits limits;
    limits.cpu = std::chrono::seconds(300);
    limits.wall = std::chrono::minutes(10);
    // The ULL suffix matters: 2 × 1024³ is 2147483648, one more than a 32-bit int can hold.
    limits.memory = 2ULL * 1024 * 1024 * 1024;
    return limits;
}

// Jobs built without explicit limits run under the defaults of sandbox::Limits; the two exports
// pass their own.
sandbox::Job job(std::string_view kind, Arguments arguments, sandbox::Limits limits = {}) {
    return {std::string(kind), std::move(arguments), {}, limits};
}

} // namespace

sandbox::JobHandlers parse_job_handlers() {
    sandbox::JobHandlers handlers;
    handlers.emplace(page_count_kind, [](const Arguments& a, const std::string&) {
        auto count = pdf_page_count(argument(a, 0));
        if (!count) {
            throw sandbox::JobError(std::string(not_a_pdf));
        }
        return std::to_string(*count);
    });
    handlers.emplace(page_text_kind, [](const Arguments& a, const std::string&) {
        auto index = number(argument(a, 1));
        // An unreadable index, a page outside the document and a broken file all end in the same
        // error, so asking a two-page file for index 7 reports it as unreadable.
        auto text = index ? pdf_page_text(argument(a, 0), *index) : std::nullopt;
        if (!text) {
            throw sandbox::JobError(std::string(not_a_pdf));
        }
        return *text;
    });
    handlers.emplace(thumbnail_kind, [](const Arguments& a, const std::string&) {
        auto png = draw_thumbnail(argument(a, 0), argument(a, 1));
        if (!png) {
            throw sandbox::JobError("the file could not be drawn");
        }
        return *png;
    });
    handlers.emplace(merge_kind, [](const Arguments& a, const std::string&) {
        std::vector<std::filesystem::path> inputs(a.begin() + 1, a.end());
        if (!merge_pdfs(inputs, argument(a, 0))) {
            throw sandbox::JobError("a file could not be read as a PDF");
        }
        return std::string();
    });
    handlers.emplace(zip_kind, [](const Arguments& a, const std::string&) {
        std::vector<ArchiveEntry> entries;
        // Argument 0 is the output path, and name and source alternate after it. Five arguments
        // give the entries (1, 2) and (3, 4); a name without a source at the end is left out.
        for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
            entries.push_back({a[i], a[i + 1]});
        }
        if (!write_zip(entries, argument(a, 0))) {
            throw sandbox::JobError("the ZIP file could not be written");
        }
        return std::string();
    });
    return handlers;
}

sandbox::Job page_count_job(const std::filesystem::path& file) {
    return job(page_count_kind, {file.string()});
}

// A failed job and an answer that is not a number both give nullopt.
std::optional<int> page_count_answer(const sandbox::Outcome& outcome) {
    return outcome.ok ? number(outcome.output) : std::nullopt;
}

sandbox::Job page_text_job(const std::filesystem::path& file, int index) {
    return job(page_text_kind, {file.string(), std::to_string(index)});
}

sandbox::Job thumbnail_job(const std::filesystem::path& file, std::string_view content_type) {
    return job(thumbnail_kind, {file.string(), std::string(content_type)});
}

sandbox::Job merge_job(const std::vector<std::filesystem::path>& inputs,
                       const std::filesystem::path& output) {
    // The output goes first because the number of inputs varies. The inputs keep their order,
    // which becomes the page order of the combined PDF.
    Arguments arguments{output.string()};
    for (const auto& input : inputs) {
        arguments.push_back(input.string());
    }
    return job(merge_kind, std::move(arguments), export_limits());
}

sandbox::Job zip_job(const std::vector<ArchiveEntry>& entries,
                     const std::filesystem::path& output) {
    Arguments arguments{output.string()};
    // Adds name, then source, matching the pairs that the ZIP handler reads back.
    for (const auto& entry : entries) {
        arguments.push_back(entry.name);
        arguments.push_back(entry.source.string());
    }
    return job(zip_kind, std::move(arguments), export_limits());
}

} // namespace ostrel::documents
