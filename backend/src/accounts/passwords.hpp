// Password rules and hashing (Argon2id).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::accounts {

// The messages of every rule the password breaks, in rule order. The reset form does not
// ask for a special character.
std::vector<std::string> password_problems(std::string_view password, bool require_special = true);
bool valid_email(std::string_view email);
std::string normalise_email(std::string_view email);

std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

} // namespace ostrel::accounts
