// Settings: development conveniences only with --dev, and --dev only on loopback.
#include "core/config.hpp"

#include <gtest/gtest.h>
#include <map>

namespace ostrel {
namespace {

// Stands in for the process environment with a map. A name absent from the map yields nullptr, as
// an unset variable would. The returned pointers reach into `env`, which lives until this call
// returns; the resulting Config keeps its own strings.
ConfigResult parse(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
    return parse_config(args, [&env](const char* name) -> const char* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    });
}

TEST(Config, DevelopmentPagesAreOffUnlessAskedFor) {
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        bool stand_in;
        bool mailbox;
    } cases[] = {
        {"defaults", {"serve"}, {}, false, false},
        {"--dev", {"serve", "--dev"}, {}, true, true},
        {"OSTREL_DEV", {"serve"}, {{"OSTREL_DEV", "1"}}, true, true},
        {"--dev=off", {"serve", "--dev=off"}, {}, false, false},
        {"--dev with a relay", {"serve", "--dev", "--smtp-relay", "127.0.0.1:25"}, {}, true, false},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.args, c.env);
        // Stops the test on a parse error, because std::get<Config> below would throw on a variant
        // holding the message. The streamed text is evaluated only on failure, when the variant
        // does hold a string.
        ASSERT_TRUE(std::holds_alternative<Config>(parsed))
            << c.name << ": " << std::get<std::string>(parsed);
        const auto& config = std::get<Config>(parsed);
        EXPECT_EQ(config.provider_stand_in, c.stand_in) << c.name;
        EXPECT_EQ(config.dev_mailbox, c.mailbox) << c.name;
    }
    // The old per-page switches are gone: nothing turns a stand-in on outside --dev.
    EXPECT_TRUE(std::holds_alternative<std::string>(parse({"serve", "--provider-stand-in", "on"})));
}

// Every address is parsed twice. It must be accepted without --dev, so a refusal with --dev comes
// from the loopback rule and not from a malformed address.
TEST(Config, DevListensOnLoopbackOnly) {
    struct Case {
        std::string listen;
        bool accepted;
    } cases[] = {
        {"127.0.0.1:8787", true}, {"[::1]:8787", true},      {"localhost:1", true},
        {"0.0.0.0:8787", false},  {"192.168.1.5:80", false}, {"[::]:8787", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::holds_alternative<Config>(parse({"serve", "--dev", "--listen", c.listen})),
                  c.accepted)
            << c.listen;
        EXPECT_TRUE(std::holds_alternative<Config>(parse({"serve", "--listen", c.listen})))
            << c.listen << " without --dev";
    }
    // The same refusal must follow when both settings arrive through the environment alone.
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parse({"serve"}, {{"OSTREL_DEV", "on"}, {"OSTREL_LISTEN", "0.0.0.0:80"}})));
}

TEST(Config, UiDirMustBeAbsolute) {
    EXPECT_TRUE(std::holds_alternative<Config>(parse({"serve", "--ui-dir", "/srv/ui"})));
    EXPECT_TRUE(std::holds_alternative<std::string>(parse({"serve", "--ui-dir", "ui/build"})));
    EXPECT_TRUE(std::holds_alternative<std::string>(parse({"serve", "--ui-dir", "."})));
}

TEST(Config, TrustedProxyAndRequestTime) {
    auto parsed = parse({"serve", "--trusted-proxy", "10.0.0.1", "--request-seconds", "90"});
    ASSERT_TRUE(std::holds_alternative<Config>(parsed));
    EXPECT_EQ(std::get<Config>(parsed).trusted_proxy, "10.0.0.1");
    EXPECT_EQ(std::get<Config>(parsed).request_seconds, 90);
    // Zero is refused with an error message rather than read as "no limit".
    EXPECT_TRUE(std::holds_alternative<std::string>(parse({"serve", "--request-seconds", "0"})));
}

} // namespace
} // namespace ostrel
