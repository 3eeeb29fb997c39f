// The update signature check against signatures made by the minisign program itself.
#include "minisign_verify.hpp"

#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty string, not an error, so a signing run that failed shows up later
// as text that does not parse.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// minisign is started to read it.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a program and fails the test if it cannot start or exits with an error, adding its output
// to the message. The argv entries point into `args`, a copy owned by this call, so they stay
// valid until g_spawn_sync returns. A failed ASSERT leaves only this function; the caller goes on.
void run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    gint status = 0;
    GError* error = nullptr;
    gchar* out = nullptr;
    gchar* err = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             &out, &err, &status, &error))
        << (error ? error->message : "");
    std::string message = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr)) << args[0] << ": " << message;
}

// Gives a test two key pairs, "ours" and "theirs", and one package that is held in memory and also
// written to disk for minisign to sign. Tests alter copies of package_, so the file on disk stays
// the one that was signed.
class MinisignTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir_ = fs::path(::testing::TempDir()) /
               ("ostrel-minisign-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // -W makes keys without a password; otherwise minisign would stop and ask for one.
        for (const char* name : {"ours", "theirs"})
            run({"minisign", "-G", "-W", "-p", (dir_ / (std::string(name) + ".pub")).string(), "-s",
                 (dir_ / (std::string(name) + ".key")).string()});
        package_.resize(200000);
        // A fixed pattern gives the same bytes on each run: 0, 76, 152, 228, then 304 - 253 = 51.
        // Zero bytes are among them, so code that treated the package as a C string would stop
        // early.
        for (std::size_t i = 0; i < package_.size(); ++i)
            package_[i] = static_cast<char>((i * 7919) % 253);
        write(dir_ / "ostrel.deb", package_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Signs the package with `key` and returns the .minisig text.
    std::string sign(const std::string& key, bool legacy = false,
                     const std::string& comment = "timestamp:1766023200\tfile:ostrel.deb") {
        std::vector<std::string> args = {"minisign", "-S",
                                         "-s",       (dir_ / (key + ".key")).string(),
                                         "-m",       (dir_ / "ostrel.deb").string(),
                                         "-t",       comment};
        // Index 2 is right after -S. With -l minisign signs the package bytes themselves; without
        // it, a hash of them.
        if (legacy)
            args.insert(args.begin() + 2, "-l");
        run(args);
        // The next call writes to the same .minisig path, so a test that needs two signatures
        // keeps the returned strings.
        return read(dir_ / "ostrel.deb.minisig");
    }
    MinisignKey key(const std::string& name) {
        auto parsed = parse_minisign_key(read(dir_ / (name + ".pub")));
        EXPECT_TRUE(parsed);
        // After a failed parse this returns a default key rather than reading an empty optional;
        // the EXPECT above has already marked the test as failed.
        return parsed.value_or(MinisignKey{});
    }
    bool verify(const MinisignKey& k, const std::string& signature_text, std::string& error,
                const std::string& bytes) {
        auto signature = parse_minisign_signature(signature_text);
        if (!signature) {
            // A marker of the test's own, which tells a signature that could not be parsed from
            // one the verifier refused.
            error = "unparsed";
            return false;
        }
        MinisignVerifier verifier(k, *signature);
        // In uneven pieces, as a download delivers them.
        for (std::size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1) {
            // The step grows 1, 4, 13, 40 and so on, so pieces start at 0, 1, 5, 18, 58. For the
            // 200000-byte package the twelfth piece starts at 132854 and is cut from 265720 to the
            // remaining 67146 bytes.
            const auto n = std::min(step, bytes.size() - at);
            verifier.update(reinterpret_cast<const unsigned char*>(bytes.data() + at), n);
        }
        const bool ok = verifier.finish();
        error = verifier.error();
        return ok;
    }

    fs::path dir_;
    std::string package_;
};

TEST_F(MinisignTest, AcceptsTheMatchingKeyInEitherSignatureKind) {
    for (bool legacy : {false, true}) {
        const std::string signature = sign("ours", legacy);
        std::string error;
        EXPECT_TRUE(verify(key("ours"), signature, error, package_)) << legacy << ": " << error;
        auto parsed = parse_minisign_signature(signature);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->prehashed, !legacy);
        EXPECT_EQ(parsed->trusted_comment, "timestamp:1766023200\tfile:ostrel.deb");
        // The whole-file helper reads the package from disk.
        EXPECT_TRUE(
            minisign_verify_file((dir_ / "ostrel.deb").string(), key("ours"), *parsed, error))
            << error;
    }
}

TEST_F(MinisignTest, ReadsTheKeyInEveryFormTheConfigurationMayHold) {
    const std::string file = read(dir_ / "ours.pub");
    // Drops the comment line and keeps the key line with its newline, so the parser must cope with
    // a key that has no comment above it.
    const std::string line = file.substr(file.find('\n') + 1);
    std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(file.data()), file.size()), g_free);
    const std::string signature = sign("ours");
    for (const std::string& form : {file, line, std::string(encoded.get())}) {
        auto parsed = parse_minisign_key(form);
        ASSERT_TRUE(parsed) << form;
        std::string error;
        EXPECT_TRUE(verify(*parsed, signature, error, package_)) << form << ": " << error;
    }
    // A signature handed over as the base64 text of the .minisig file is read as well.
    std::unique_ptr<gchar, decltype(&g_free)> wrapped(
        g_base64_encode(reinterpret_cast<const guchar*>(signature.data()), signature.size()),
        g_free);
    std::string error;
    EXPECT_TRUE(verify(key("ours"), wrapped.get(), error, package_)) << error;
    // The last entry is eight base64 characters, at most six bytes, so text in the right alphabet
    // is still refused when it is too short for a key.
    for (const char* bad : {"", "RWQ", "untrusted comment: x\nnot base64!\n", "Zm9vYmFy"})
        EXPECT_FALSE(parse_minisign_key(bad)) << bad;
}

TEST_F(MinisignTest, RefusesAnotherKey) {
    std::string error;
    // Here the ids differ, and the message names that cause; the case below gets past the id
    // comparison and must fail on the signature itself.
    EXPECT_FALSE(verify(key("ours"), sign("theirs"), error, package_));
    EXPECT_EQ(error, "the package was signed with another key");

    // The key id is only a label: a signature by another key carrying our id still fails.
    MinisignKey ours_with_their_id = key("ours");
    // Only the label changes: the public key bytes are still ours, so the ids match while the
    // signature was made with the other secret key.
    ours_with_their_id.key_id = key("theirs").key_id;
    EXPECT_FALSE(verify(ours_with_their_id, sign("theirs"), error, package_));
    EXPECT_EQ(error, "the package's signature does not verify");
}

TEST_F(MinisignTest, RefusesATamperedPackage) {
    for (bool legacy : {false, true}) {
        const std::string signature = sign("ours", legacy);
        // First, middle and last byte, at 0, 100000 and 199999, so a change at either edge of the
        // fed pieces counts too. Flipping the lowest bit guarantees that the byte really differs.
        for (std::size_t at : {std::size_t{0}, package_.size() / 2, package_.size() - 1}) {
            std::string tampered = package_;
            tampered[at] = static_cast<char>(tampered[at] ^ 0x01);
            std::string error;
            EXPECT_FALSE(verify(key("ours"), signature, error, tampered)) << at;
            EXPECT_EQ(error, "the package's signature does not verify");
        }
        std::string error;
        EXPECT_FALSE(verify(key("ours"), signature, error, package_ + "x"));
        EXPECT_FALSE(verify(key("ours"), signature, error, package_.substr(1)));
    }
}

TEST_F(MinisignTest, RefusesATamperedTrustedComment) {
    std::string signature = sign("ours");
    const auto at = signature.find("file:ostrel.deb");
    ASSERT_NE(at, std::string::npos);
    // The 15 characters of "file:ostrel.deb" become 14, and the rest of the text stays as it was.
    // The package is unchanged, so its own signature still holds and the error has to come from
    // the check of the comment.
    signature.replace(at, 15, "file:other.deb");
    std::string error;
    EXPECT_FALSE(verify(key("ours"), signature, error, package_));
    EXPECT_EQ(error, "the signature's trusted comment does not verify");

    // A signature whose parts are cut or garbled is not read at all.
    const std::string good = sign("ours");
    // Start of the line that holds the signature. One case below drops what comes before it,
    // another puts "!!!!", which base64 does not have, over its first four characters.
    const auto second = good.find('\n') + 1;
    for (const std::string& broken :
         {good.substr(0, good.find("trusted comment:")), good.substr(second),
          std::string(good).replace(second, 4, "!!!!"), std::string("untrusted comment: only\n")})
        EXPECT_FALSE(parse_minisign_signature(broken)) << broken;
}

} // namespace
} // namespace ostrel
