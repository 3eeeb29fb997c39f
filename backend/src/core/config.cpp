/*
 * Builds the settings from environment variables and then the command line, and stops at the first
 * error with a message naming its source. One table ties each option's flag, variable, help text
 * and parser together, and both parse_config and help_text walk it. Once all values are in, the
 * combination is checked and the settings that depend on others are derived. Half-filled settings
 * do not get out on an error, so a parser may store a value before checking it.
 */
#include "core/config.hpp"

#include <charconv>

namespace ostrel {

namespace {

// One setting that takes a value. An empty value_name keeps the help text from showing a
// placeholder after the flag.
struct Option {
    const char* flag;
    const char* env;
    const char* value_name;
    const char* help;
    std::function<std::string(Config&, const std::string&)> apply; // returns an error or ""
};

// The whole text must be a number that fits the target type: "12x", " 12", "+12" and "" are all
// refused. The target keeps its old value on failure.
template <class Number>
std::string parse_number(const std::string& text, Number& out, const char* what) {
    Number value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::string("invalid ") + what + ": " + text;
    }
    out = value;
    return {};
}

// The words are matched exactly, so "On" and "yes" are refused.
std::string parse_switch(const std::string& text, bool& out, const char* what) {
    if (text == "on" || text == "true" || text == "1") {
        out = true;
    } else if (text == "off" || text == "false" || text == "0") {
        out = false;
    } else {
        return std::string("invalid ") + what + " (use on or off): " + text;
    }
    return {};
}

std::string parse_listen(Config& config, const std::string& text) {
    // The last colon is taken, because an IPv6 host has colons of its own: "[::1]:8787" splits
    // into "[::1]" and "8787". An empty host, as in ":8787", is refused.
    auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return "invalid listen address (use HOST:PORT): " + text;
    }
    config.host = text.substr(0, colon);
    // The brackets only set the host apart from the port, and is_loopback compares against the
    // bare "::1".
    if (config.host.size() > 2 && config.host.front() == '[' && config.host.back() == ']') {
        config.host = config.host.substr(1, config.host.size() - 2);
    }
    return parse_number(text.substr(colon + 1), config.port, "port");
}

// Built on first use and then shared. The order here is the order in which variables are applied
// and help lines are printed, and a new entry gains its flag, variable and help line at once.
const std::vector<Option>& options() {
    static const std::vector<Option> all = {
        {"--listen", "OSTREL_LISTEN", "HOST:PORT", "address to listen on (default 127.0.0.1:8787)",
         parse_listen},
        {"--data-dir", "OSTREL_DATA_DIR", "DIR",
         "data directory: SQLite file, stored objects, keys (default ./data)",
         [](Config& c, const std::string& v) {
             c.data_dir = v;
             return std::string();
         }},
        {"--ui-dir", "OSTREL_UI_DIR", "DIR", "the UI's static build, served on the same origin",
         [](Config& c, const std::string& v) {
             c.ui_dir = v;
             return std::string();
         }},
        {"--public-url", "OSTREL_PUBLIC_URL", "URL",
         "base URL users reach this server at (links in e-mails)",
         [](Config& c, const std::string& v) {
             c.public_url = v;
             // Trailing slashes go, however many, so a path starting with "/" can be appended
             // without doubling it.
             while (!c.public_url.empty() && c.public_url.back() == '/') {
                 c.public_url.pop_back();
             }
             return std::string();
         }},
        {"--database-url", "OSTREL_DATABASE_URL", "URL",
         "postgres://… to use PostgreSQL instead of SQLite",
         [](Config& c, const std::string& v) {
             c.database_url = v;
             return std::string();
         }},
        {"--storage", "OSTREL_STORAGE", "local|s3", "object store (only local is built in)",
         [](Config& c, const std::string& v) {
             if (v != "local" && v != "s3") {
                 return "invalid storage: " + v;
             }
             c.storage = v;
             return std::string();
         }},
        {"--storage-allowance", "OSTREL_STORAGE_ALLOWANCE", "BYTES",
         "default storage allowance per organisation",
         [](Config& c, const std::string& v) {
             return parse_number(v, c.storage_allowance, "allowance");
         }},
        {"--tls-cert", "OSTREL_TLS_CERT", "FILE",
         "PEM certificate chain; with --tls-key serves HTTPS",
         [](Config& c, const std::string& v) {
             c.tls_cert = v;
             return std::string();
         }},
        {"--tls-key", "OSTREL_TLS_KEY", "FILE", "PEM private key",
         [](Config& c, const std::string& v) {
             c.tls_key = v;
             return std::string();
         }},
        {"--workers", "OSTREL_WORKERS", "N", "handler threads (default 4)",
         [](Config& c, const std::string& v) { return parse_number(v, c.workers, "workers"); }},
        {"--io-threads", "OSTREL_IO_THREADS", "N", "network threads (default 2)",
         [](Config& c, const std::string& v) {
             return parse_number(v, c.io_threads, "io threads");
         }},
        {"--smtp-relay", "OSTREL_SMTP_RELAY", "HOST:PORT", "deliver the outbox to this SMTP relay",
         [](Config& c, const std::string& v) {
             c.smtp_relay = v;
             return std::string();
         }},
        {"--mail-from", "OSTREL_MAIL_FROM", "ADDRESS", "sender of outgoing mail",
         [](Config& c, const std::string& v) {
             c.mail_from = v;
             return std::string();
         }},
        {"--dev", "OSTREL_DEV", "",
         "development mode: dev mailbox and sign-in stand-in, loopback only",
         [](Config& c, const std::string& v) { return parse_switch(v, c.dev, "dev mode"); }},
        {"--trusted-proxy", "OSTREL_TRUSTED_PROXY", "ADDRESS",
         "reverse proxy whose X-Forwarded-For and X-Forwarded-Proto are believed",
         [](Config& c, const std::string& v) {
             c.trusted_proxy = v;
             return std::string();
         }},
        {"--request-seconds", "OSTREL_REQUEST_SECONDS", "N",
         "time allowed to receive one request, body included (default 1800)",
         [](Config& c, const std::string& v) {
             // A parse error is passed on as it is; the range is looked at only after a number was
             // read. Zero is refused here, since it would leave no time to receive a request.
             auto error = parse_number(v, c.request_seconds, "request time");
             return error.empty() && c.request_seconds <= 0 ? "invalid request time: " + v : error;
         }},
        {"--log-requests", "OSTREL_LOG_REQUESTS", "on|off", "one log line per request (default on)",
         [](Config& c, const std::string& v) {
             return parse_switch(v, c.log_requests, "request logging");
         }},
        {"--signing-key", "OSTREL_SIGNING_KEY", "TEXT",
         "key for signed storage URLs (default: generated, kept in the data directory)",
         [](Config& c, const std::string& v) {
             c.signing_key = v;
             return std::string();
         }},
        {"--part-url-seconds", "OSTREL_PART_URL_SECONDS", "N",
         "lifetime of signed part URLs (default 3600)",
         [](Config& c, const std::string& v) {
             return parse_number(v, c.part_url_seconds, "lifetime");
         }},
        {"--multipart-expiry-seconds", "OSTREL_MULTIPART_EXPIRY_SECONDS", "N",
         "unfinished multipart uploads are removed after this (default 86400)",
         [](Config& c, const std::string& v) {
             return parse_number(v, c.multipart_expiry_seconds, "expiry");
         }},
        {"--cleanup-age-seconds", "OSTREL_CLEANUP_AGE_SECONDS", "N",
         "provisional documents and unreferenced files are removed after this (default 86400)",
         [](Config& c, const std::string& v) {
             auto error = parse_number(v, c.cleanup_age_seconds, "age");
             // Unlike the request time, zero is allowed: it means leftovers need not reach any
             // age.
             return error.empty() && c.cleanup_age_seconds < 0 ? "invalid age: " + v : error;
         }},
    };
    return all;
}

} // namespace

// Compares text and looks nothing up, so another name that resolves to this machine does not
// count.
bool is_loopback(std::string_view host) {
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

// A database URL wins; without one the SQLite file lies in the data directory, so moving that
// directory moves the database too.
std::string Config::database_location() const {
    return database_url.empty() ? (data_dir / "ostrel.db").string() : database_url;
}

// Later sources win: with OSTREL_WORKERS=8 and "--workers 2" the result is 2, and a flag given
// twice keeps its last value. The result holds either the settings or an error text.
ConfigResult parse_config(const std::vector<std::string>& args, const Environment& environment) {
    Config config;
    for (const Option& option : options()) {
        // A variable set to an empty text counts as unset. On the command line an empty value is
        // applied, so "--smtp-relay=" clears a relay named in the environment.
        if (const char* value = environment(option.env); value && *value) {
            if (auto error = option.apply(config, value); !error.empty()) {
                return std::string(option.env) + ": " + error;
            }
        }
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help ends the parsing at once: later arguments are not read and the checks below are
        // skipped.
        if (arg == "--help" || arg == "-h" || arg == "help") {
            config.command = "help";
            return config;
        }
        if (arg == "--demo") {
            config.demo = true;
            continue;
        }
        // A bare "--dev" is caught before the table lookup, which would take the next argument as
        // its value: in "--dev serve" the command would be swallowed. "--dev=off" does not match
        // here and goes through the table.
        if (arg == "--dev") {
            config.dev = true;
            continue;
        }
        // The first word without a dash is the command and a second one is an error. Options may
        // stand before or after it.
        if (!arg.starts_with("-")) {
            if (!config.command.empty()) {
                return "unexpected argument: " + arg;
            }
            config.command = arg;
            continue;
        }
        // Without "=", find gives npos and substr keeps the whole argument, so both spellings
        // yield the flag.
        auto eq = arg.find('=');
        std::string flag = arg.substr(0, eq);
        const Option* found = nullptr;
        for (const Option& option : options()) {
            if (flag == option.flag) {
                found = &option;
            }
        }
        if (!found) {
            return "unknown option: " + flag;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with a dash, and the loop then skips it.
            value = args[++i];
        } else {
            return flag + " needs a value";
        }
        if (auto error = found->apply(config, value); !error.empty()) {
            return flag + ": " + error;
        }
    }
    // Filled in only after the loop, because an empty command is how the loop knows that none was
    // given yet.
    if (config.command.empty()) {
        config.command = "serve";
    }
    if (config.command != "serve" && config.command != "seed" && config.command != "migrate") {
        return "unknown command: " + config.command;
    }
    if (!config.ui_dir.empty() && !config.ui_dir.is_absolute()) {
        return "--ui-dir must be an absolute path: " + config.ui_dir.string();
    }
    // Checked after all sources are read, since --dev and --listen may come in any order or from
    // the environment. Other commands do not listen, so the host does not matter to them.
    if (config.dev && config.command == "serve" && !is_loopback(config.host)) {
        return "--dev serves development pages and only listens on a loopback address, not " +
               config.host;
    }
    // These two follow from other settings and have no flag of their own. The mailbox gives way as
    // soon as an SMTP relay is set, even in development mode.
    config.provider_stand_in = config.dev;
    config.dev_mailbox = config.dev && config.smtp_relay.empty();
    return config;
}

std::string help_text() {
    std::string text =
        "Usage:\n"
        "  ostrel-server serve [options]        run the HTTP API (and the UI's files)\n"
        "  ostrel-server seed --demo [options]  create the demo organisations, projects and "
        "people\n"
        "  ostrel-server migrate [options]      apply database migrations and exit\n"
        "  ostrel-server --help                 show this text\n"
        "  ostrel-server --version              show the version\n\n"
        "Options (each also from the environment variable shown):\n";
    for (const Option& option : options()) {
        std::string left =
            std::string("  ") + option.flag + (*option.value_name ? " " : "") + option.value_name;
        // Pads the left column to 36 characters so the descriptions line up: "  --listen
        // HOST:PORT" has 20 and gains 16 spaces. A longer entry still gets one space before its
        // description.
        left.resize(std::max<std::size_t>(left.size() + 1, 36), ' ');
        text += left + option.help + "  [" + option.env + "]\n";
    }
    return text;
}

} // namespace ostrel
