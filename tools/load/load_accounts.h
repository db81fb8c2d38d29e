#pragma once
// The load test's accounts, "<prefix>1" .. "<prefix>N", made in the server's database where
// missing (through the operator's own account path, so they start like any account).

#include <string>

namespace pelora::load {

std::string loadLoginId(const std::string& prefix, int index);

// Returns an empty string or the reason it failed.
std::string ensureLoadAccounts(const std::string& databasePath, const std::string& prefix,
                               int count, const std::string& password);

}  // namespace pelora::load
