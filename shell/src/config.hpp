#pragma once
// Build settings of the shell, each overridable through the environment.
#include <string>

namespace ostrel {

struct Config {
    std::string app_name = "Ostrel";
    std::string version;
    std::string app_id;
    std::string backend_url; // no trailing "/"
    std::string deep_link_scheme;
    std::string update_endpoint;
    std::string update_pubkey;
    std::string product_site;
    std::string support_email;
};

using EnvLookup = const char* (*)(const char*);

Config load_config(EnvLookup env);

// Per-user directories named after the application identifier.
std::string user_data_dir(const Config& config);
std::string user_config_dir(const Config& config);

} // namespace ostrel
