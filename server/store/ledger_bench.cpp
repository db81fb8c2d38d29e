// Ledger transfers per second on a real file: each one is its own SQLite transaction (two
// balance writes and a row), so the figure is bound by the disk's sync, not by the code.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "server/logon_proof.h"
#include "server/store/account_store.h"

namespace {

namespace server = pelora::server;

void BM_LedgerTransfer(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "pelora-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        auto store = server::AccountStore::open(std::filesystem::path(dir) / "bench.db");
        for (const char* id : {"bench1", "bench2"}) {
            server::NewAccount account;
            account.loginId = id;
            account.nickname = std::string(id) + "n";
            account.logonSecret = server::makeLogonSecret(id, "pw");
            account.money = 1'000'000'000;
            store->createAccount(account);
        }
        const auto a = store->findByLoginId("bench1")->userId;
        const auto b = store->findByLoginId("bench2")->userId;
        using server::BalanceKind;
        using server::LedgerAccount;
        bool forth = true;
        for (auto _ : state) {
            const auto from = LedgerAccount::player(forth ? a : b, BalanceKind::Money);
            const auto to = LedgerAccount::player(forth ? b : a, BalanceKind::Money);
            benchmark::DoNotOptimize(store->ledger().transfer({from, to, 10, "bench"}));
            forth = !forth;
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LedgerTransfer)->Unit(benchmark::kMicrosecond);

}  // namespace
