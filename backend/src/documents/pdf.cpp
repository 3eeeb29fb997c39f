/*
 * Reads PDFs with poppler and joins them with qpdf. The three readers go through open_pdf, each
 * opening the file afresh, so no document is shared between calls. A file that can't be used shows
 * up as nullopt, or as false from the merge, without a reason.
 */
#include "documents/pdf.hpp"

#include <algorithm>
#include <memory>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace ostrel::documents {

namespace {

// Broken uploads are expected; poppler's complaints about them are not worth a log line.
void quiet(const std::string&, void*) {}

// The static initialiser installs the silent error function once, before the first load. The raw
// pointer from poppler is owned from here on, and a file that needs a password is treated like one
// that can't be read.
std::unique_ptr<poppler::document> open_pdf(const std::filesystem::path& file) {
    static const bool silenced = [] {
        poppler::set_debug_error_function(quiet, nullptr);
        return true;
    }();
    (void)silenced;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(file.string()));
    if (!document || document->is_locked()) {
        return nullptr;
    }
    return document;
}

} // namespace

std::optional<int> pdf_page_count(const std::filesystem::path& file) {
    auto document = open_pdf(file);
    if (!document) {
        return std::nullopt;
    }
    return document->pages();
}

// The index counts from 0, so a two-page file accepts 0 and 1.
std::optional<std::string> pdf_page_text(const std::filesystem::path& file, int index) {
    auto document = open_pdf(file);
    if (!document || index < 0 || index >= document->pages()) {
        return std::nullopt;
    }
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) {
        return std::nullopt;
    }
    // The empty rectangle means the whole page. poppler returns a byte array, hence the copy into
    // a string.
    auto bytes = page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<Picture> pdf_first_page(const std::filesystem::path& file, int max_width,
                                      int max_height) {
    auto document = open_pdf(file);
    if (!document || document->pages() < 1) {
        return std::nullopt;
    }
    std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page) {
        return std::nullopt;
    }
    auto box = page->page_rect();
    // Both sides are divisors below, so an empty page box has to stop here.
    if (box.width() <= 0 || box.height() <= 0) {
        return std::nullopt;
    }
    // Taking the smaller ratio fits the page inside both limits and keeps its proportions. The box
    // is in points, and 72 dpi draws one pixel per point: a 595 × 842 page in 300 × 300 gets a
    // scale of about 0.356 and comes out near 212 × 300. Pages smaller than the limits are
    // enlarged.
    double scale = std::min(max_width / box.width(), max_height / box.height());
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_bgr24);
    auto image = renderer.render_page(page.get(), 72.0 * scale, 72.0 * scale);
    if (!image.is_valid() || image.format() != poppler::image::format_bgr24) {
        return std::nullopt;
    }
    Picture picture{image.width(), image.height(), {}};
    // Widening the first factor makes the whole product size_t, so a large picture doesn't
    // overflow int.
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    const char* data = image.const_data();
    for (int y = 0; y < picture.height; ++y) {
        // Source rows may be padded and are stepped by bytes_per_row; the target is packed at
        // exactly three bytes per pixel.
        const char* in = data + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row();
        char* out = picture.rgb.data() + static_cast<std::ptrdiff_t>(y) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x) {
            // poppler delivers blue, green, red, so the outer two bytes are swapped to get RGB.
            out[x * 3] = in[x * 3 + 2];
            out[x * 3 + 1] = in[x * 3 + 1];
            out[x * 3 + 2] = in[x * 3];
        }
    }
    return picture;
}

bool merge_pdfs(const std::vector<std::filesystem::path>& inputs,
                const std::filesystem::path& output) {
    // qpdf reports errors by throwing, so one unreadable input fails the whole merge.
    try {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper pages(merged);
        // The sources must outlive the write: their pages are copied lazily.
        std::vector<std::unique_ptr<QPDF>> sources;
        for (const auto& input : inputs) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            source->processFile(input.c_str());
            for (auto& page : QPDFPageDocumentHelper(*source).getAllPages()) {
                // False appends at the end, so pages follow the order of the inputs.
                pages.addPage(page, false);
            }
            sources.push_back(std::move(source));
        }
        // Created only after all inputs have been opened, so an input that fails to open leaves
        // the output path untouched.
        QPDFWriter writer(merged, output.c_str());
        writer.write();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ostrel::documents
