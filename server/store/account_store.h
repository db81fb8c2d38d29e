#pragma once
// The accounts database (SQLite). The file holds password equivalents, so it is created with
// mode 0600 and an existing file that others can read is refused.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "server/store/account.h"
#include "server/store/sqlite_statement.h"

namespace pelora::server {

enum class CreateAccountResult { kCreated, kLoginIdTaken, kNicknameTaken };

class AccountStore {
public:
    // Creates the file (0600) when it does not exist and brings the schema up to date.
    // Throws StoreError when the file cannot be used.
    static std::unique_ptr<AccountStore> open(const std::filesystem::path& path);

    std::optional<Account> findByLoginId(std::string_view loginId);
    bool loginIdExists(std::string_view loginId);
    bool nicknameExists(std::string_view nickname);
    CreateAccountResult createAccount(const NewAccount& account);

    int schemaVersion();

private:
    explicit AccountStore(SqliteHandle db);
    void migrate();

    SqliteHandle db_;
};

}  // namespace pelora::server
