// The document jobs in the real helper process: what they make of good, broken and hostile
// files, and the caps that hold when a file is bigger inside than outside.
#include "documents/parse_jobs.hpp"
#include "documents/test_support.hpp"

#include <fstream>

namespace ostrel::documents::test {
namespace {

class ParseJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("ostrel-jobs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path file(const std::string& name, const std::string& bytes) {
        auto path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    sandbox::Outcome run(const sandbox::Job& job) {
        return sandbox::run_job({OSTREL_SERVER_BINARY, "parse-worker"}, job);
    }

    std::filesystem::path folder;
};

TEST_F(ParseJobs, ReadsGoodFilesAndRefusesBrokenOnes) {
    auto good = file("good.pdf", labelled_pdf({"first", "second"}));
    auto broken = file("broken.pdf", malformed_pdf());
    EXPECT_EQ(page_count_answer(run(page_count_job(good))), 2);
    auto text = run(page_text_job(good, 1));
    ASSERT_TRUE(text.ok) << text.error;
    EXPECT_NE(text.output.find("second"), std::string::npos);
    auto thumbnail = run(thumbnail_job(good, "application/pdf"));
    ASSERT_TRUE(thumbnail.ok) << thumbnail.error;
    EXPECT_TRUE(thumbnail.output.starts_with("\x89PNG"));

    for (const auto& job :
         {page_count_job(broken), page_text_job(broken, 0), page_text_job(good, 7),
          merge_job({good, broken}, folder / "out.pdf")}) {
        auto outcome = run(job);
        EXPECT_FALSE(outcome.ok) << job.kind;
        EXPECT_NE(outcome.error.find("could not be read as a PDF"), std::string::npos)
            << job.kind << ": " << outcome.error;
    }
    EXPECT_FALSE(run(thumbnail_job(broken, "application/pdf")).ok);
}

TEST_F(ParseJobs, APictureLargerInsideThanOutsideIsNotDecoded) {
    // 432 MB of pixels in well under a megabyte.
    auto bomb = file("bomb.png", black_png(12000, 12000));
    ASSERT_LT(std::filesystem::file_size(bomb), 1024u * 1024);
    auto refused = run(thumbnail_job(bomb, "image/png"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the image is too large to draw (12000 × 12000 pixels)");

    // Within the pixel limit, the memory cap still holds: 108 MB of pixels do not fit in 64.
    auto large = file("large.png", black_png(6000, 6000));
    auto job = thumbnail_job(large, "image/png");
    ASSERT_TRUE(run(job).ok) << "the picture itself is fine";
    job.limits.memory = 64 * 1024 * 1024;
    EXPECT_FALSE(run(job).ok);
}

} // namespace
} // namespace ostrel::documents::test
