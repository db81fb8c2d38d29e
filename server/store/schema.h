#pragma once
// The database's schema, versioned with PRAGMA user_version. Each version has one upgrade step
// from the one before; opening a file runs the steps it lacks, in one transaction.
//
//   1  accounts (the balances are columns of each account)
//   2  pools (the house, jackpot pools, table pots) and the ledger; every balance that version
//      1 held gets an opening row from the house
//   3  accounts.locked_until: the end of a lock-out after repeated failed logons
//   4  mail (presents waiting in a mailbox), deposit requests, credited store receipts

#include <sqlite3.h>

#include "server/store/ledger.h"

namespace pelora::server {

inline constexpr int kSchemaVersion = 4;

int readSchemaVersion(sqlite3* db);

// Throws StoreError when the file is newer than this server or a step fails (nothing is then
// changed).
void upgradeSchema(sqlite3* db, Ledger& ledger);

}  // namespace pelora::server
