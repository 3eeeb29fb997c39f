/*
 * Fills Config from environment variables, falling back to values fixed at build time, and derives
 * the per-user directories from the application identifier. load_config takes the lookup as a
 * function, so a caller can supply settings without touching the real environment.
 */
#include "config.hpp"

#include <glib.h>

namespace ostrel {

namespace {

// A variable that is set but empty counts as unset, so the environment cannot blank out a default.
std::string setting(EnvLookup env, const char* name, const char* fallback) {
    const char* v = env(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

// Removes one slash at most, so that paths such as the update one can be appended directly.
std::string without_trailing_slash(std::string url) {
    if (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

Config load_config(EnvLookup env) {
    Config c;
    c.version = OSTREL_VERSION;
    c.app_id = setting(env, "OSTREL_APP_ID", OSTREL_APP_ID_DEFAULT);
    c.backend_url =
        without_trailing_slash(setting(env, "OSTREL_BACKEND_URL", OSTREL_BACKEND_URL_DEFAULT));
    c.deep_link_scheme = setting(env, "OSTREL_DEEP_LINK_SCHEME", OSTREL_DEEP_LINK_SCHEME_DEFAULT);
    c.update_endpoint = setting(env, "OSTREL_UPDATE_ENDPOINT", OSTREL_UPDATE_ENDPOINT_DEFAULT);
    // Needs backend_url already loaded and trimmed, so an overridden backend also moves the
    // default update address.
    if (c.update_endpoint.empty())
        c.update_endpoint = c.backend_url + "/api/desktop-updates/latest.json";
    c.update_pubkey = setting(env, "OSTREL_UPDATE_PUBKEY", OSTREL_UPDATE_PUBKEY_DEFAULT);
    c.product_site = setting(env, "OSTREL_PRODUCT_SITE", OSTREL_PRODUCT_SITE_DEFAULT);
    c.support_email = setting(env, "OSTREL_SUPPORT_EMAIL", OSTREL_SUPPORT_EMAIL_DEFAULT);
    return c;
}

std::string user_data_dir(const Config& config) {
    return std::string(g_get_user_data_dir()) + "/" + config.app_id;
}

std::string user_config_dir(const Config& config) {
    return std::string(g_get_user_config_dir()) + "/" + config.app_id;
}

} // namespace ostrel
