/*
 * Makes sure a numbered run of accounts exists in the database, adding those that are missing and
 * stopping at the first that cannot be added.
 */
#include "tools/load/load_accounts.h"

#include "server/account_admin.h"
#include "server/store/account_store.h"

namespace pelora::load {

std::string loadLoginId(const std::string& prefix, int index) {
    return prefix + std::to_string(index);
}

std::string ensureLoadAccounts(const std::string& databasePath, const std::string& prefix,
                               int count, const std::string& password) {
    try {
        auto store = server::AccountStore::open(databasePath);
        for (int i = 1; i <= count; ++i) {
            const std::string id = loadLoginId(prefix, i);
            // An existing account is left as it is: a repeated run does not add it again, and the
            // password given here is not applied to it.
            if (store->loginIdExists(id)) {
                continue;
            }
            if (std::string error = server::addOperatorAccount(*store, id, id, password);
                !error.empty()) {
                return id + ": " + error;
            }
        }
    } catch (const server::StoreError& e) {
        return e.what();
    }
    return {};
}

}  // namespace pelora::load
