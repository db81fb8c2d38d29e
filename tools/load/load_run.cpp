/*
 * Runs the load on worker threads while the calling thread keeps the time. Each worker starts its
 * own clients on its own io_context and stops them at the end of the ramp plus the duration.
 * Meanwhile the caller opens the measuring window after the ramp, prints progress and closes the
 * window. The two sides share only the atomic counters and the start time from which all deadlines
 * are reckoned. Each worker's statistics belong to its thread until the join, and only then are
 * they merged into the report.
 */
#include "tools/load/load_run.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "net/messages/game_kinds.h"
#include "tools/load/load_accounts.h"
#include "tools/load/load_client.h"

namespace pelora::load {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

// The cast drops any fraction of a clock tick.
Clock::duration secondsOf(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// One thread's share of the clients: its own io_context, clients and statistics.
class LoadThread {
public:
    LoadThread(const LoadOptions& options, const ScramblerKey& key, const std::string& password,
               SharedCounters& counters, Clock::time_point runStart, int index)
        : options_(options),
          key_(key),
          password_(password),
          counters_(counters),
          runStart_(runStart),
          index_(index),
          starter_(io_),
          stopper_(io_) {}

    // Blocks until the stop timer fires. That pending timer also keeps run() from returning early
    // on a thread that has no clients, as when there are more threads than clients.
    void run() {
        // Threads deal the clients out by stride: with 3 threads and 12 clients, thread 1 starts
        // clients 1, 4, 7 and 10, so each thread's load grows along the whole ramp.
        nextClient_ = index_;
        startNextLater();
        stopper_.expires_at(runStart_ + secondsOf(options_.rampSeconds + options_.durationSeconds));
        stopper_.async_wait([this](boost::system::error_code) { stopAll(); });
        io_.run();
    }

    const ThreadStats& stats() const { return stats_; }

private:
    // Client i starts at i / clients of the ramp.
    void startNextLater() {
        if (nextClient_ >= options_.clients) {
            return;
        }
        // Computed in doubles, so nothing is lost to integer division: with a ramp of 5 s and 100
        // clients, client 50 starts at 2.5 s. The time counts from the run's start, not from the
        // previous client, so a late start does not push back the ones after it.
        const double at = options_.rampSeconds * nextClient_ / options_.clients;
        starter_.expires_at(runStart_ + secondsOf(at));
        starter_.async_wait([this](boost::system::error_code ec) {
            // Cancelling gives an error only to a wait that is still pending; the flag covers one
            // that had already expired.
            if (ec || stopped_) {
                return;
            }
            startClient(nextClient_);
            nextClient_ += options_.threads;
            startNextLater();
        });
    }

    // Spread evenly: client i plays Big Two when the running share of Big Two players steps up
    // at i, so any count of clients gets the asked percent, rounded down.
    bool playsBigTwo(int index) const {
        const int percent = options_.bigTwoPercent;
        // With 30 percent, the share steps up at clients 3, 6 and 9 of the first ten (4 * 30 / 100
        // is 1, 3 * 30 / 100 is 0), which makes three. The largest product is 20000 * 100, well
        // within an int.
        return (index + 1) * percent / 100 > index * percent / 100;
    }

    // Client indexes start at 0 and account numbers at 1, hence the index + 1 in the login id.
    void startClient(int index) {
        ClientSetup setup{.port = options_.port,
                          .key = key_,
                          .loginId = loadLoginId(options_.idPrefix, index + 1),
                          .password = password_,
                          .runStart = runStart_,
                          .logonOnly = options_.logonOnly,
                          .gameKind = playsBigTwo(index) ? kGameBigTwo : kGameHoldem};
        auto client = std::make_shared<LoadClient>(io_, std::move(setup), stats_, counters_);
        clients_.push_back(client);
        client->start();
    }

    // The clients are told first, since they may still add errors to the statistics. Stopping the
    // io_context then makes run() return even with reads and timers pending.
    void stopAll() {
        stopped_ = true;
        starter_.cancel();
        for (const auto& client : clients_) {
            client->stopAtEnd();
        }
        io_.stop();
    }

    // References to what runLoad was given or holds itself; they stay valid because it joins the
    // threads before it returns.
    const LoadOptions& options_;
    const ScramblerKey& key_;
    const std::string& password_;
    SharedCounters& counters_;
    Clock::time_point runStart_;
    int index_;
    // Must stay declared before the timers, which are built on it and have to be destroyed before
    // it.
    asio::io_context io_;
    asio::steady_timer starter_;
    asio::steady_timer stopper_;
    std::vector<std::shared_ptr<LoadClient>> clients_;
    // Written on this thread without a lock, so others may read it only after the join.
    ThreadStats stats_;
    int nextClient_ = 0;
    bool stopped_ = false;
};

// The counters are read one after another while the clients run, so a line is not an exact
// snapshot.
void printProgress(std::ostream& out, double seconds, const SharedCounters& counters) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "%6.1f s: connected %d, logged on %d, seated %d, actions %" PRIu64 "\n", seconds,
                  counters.connected.load(), counters.loggedOn.load(), counters.seated.load(),
                  counters.actions.load());
    out << line << std::flush;
}

double millis(std::int64_t micros) {
    return static_cast<double>(micros) / 1000.0;
}

}  // namespace

std::uint64_t LoadReport::errorCount() const {
    std::uint64_t count = 0;
    for (const auto& [kind, n] : totals.errors) {
        count += n;
    }
    return count;
}

void LoadReport::print(std::ostream& out) const {
    char line[256];
    const auto& latency = totals.actionLatency;
    // A window of zero length gives a rate of 0, not a division by zero.
    const double handsPerSecond =
        windowSeconds > 0 ? static_cast<double>(totals.hands.size()) / windowSeconds : 0;
    std::snprintf(line, sizeof line,
                  "pelora-load: %d clients on %d threads, ramp %.1f s, measured %.1f s\n", clients,
                  threads, rampSeconds, windowSeconds);
    out << line;
    std::snprintf(line, sizeof line,
                  "sessions: %d connected, %d logged on (the last %.3f s after the start), %d "
                  "seated\n",
                  connected, loggedOn, lastLogonSeconds, seated);
    out << line;
    std::snprintf(line, sizeof line,
                  "hands: %zu in the window (%.1f a second), %" PRIu64
                  " results seen by players (%" PRIu64 " at Big Two)\n",
                  totals.hands.size(), handsPerSecond, totals.resultsSeen,
                  totals.bigTwoResultsSeen);
    out << line;
    std::snprintf(line, sizeof line,
                  "actions: %" PRIu64
                  " acknowledged; action to acknowledgement p50 %.3f ms, p99 "
                  "%.3f ms, p999 %.3f ms, max %.3f ms\n",
                  latency.count(), millis(latency.percentile(0.50)),
                  millis(latency.percentile(0.99)), millis(latency.percentile(0.999)),
                  millis(latency.max()));
    out << line;
    if (totals.errors.empty()) {
        out << "errors: none\n";
    } else {
        out << "errors:";
        for (const auto& [kind, n] : totals.errors) {
            out << " " << kind << " " << n << ";";
        }
        out << "\n";
    }
    // Needs both readings and a window. CPU is in percent of one core, so a server busy on several
    // goes above 100: 45 CPU seconds over a 30 s window print as 150 %.
    if (serverBefore && serverAfter && windowSeconds > 0) {
        std::snprintf(line, sizeof line,
                      "server: resident %.1f MB at the window's start, %.1f MB at its end; CPU "
                      "%.1f %% of one core over the window\n",
                      static_cast<double>(serverBefore->residentBytes) / 1e6,
                      static_cast<double>(serverAfter->residentBytes) / 1e6,
                      100.0 * (serverAfter->cpuSeconds - serverBefore->cpuSeconds) / windowSeconds);
        out << line;
    }
}

LoadReport runLoad(const LoadOptions& options, const ScramblerKey& key, const std::string& password,
                   std::ostream* progress) {
    SharedCounters counters;
    const Clock::time_point runStart = Clock::now();
    std::vector<std::unique_ptr<LoadThread>> workers;
    for (int t = 0; t < options.threads; ++t) {
        workers.push_back(
            std::make_unique<LoadThread>(options, key, password, counters, runStart, t));
    }
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        // Captures a reference to the vector's element, so `workers` must not grow or shrink once
        // the threads are running.
        threads.emplace_back([&worker] { worker->run(); });
    }

    LoadReport report;
    const auto windowStart = runStart + secondsOf(options.rampSeconds);
    const auto end = windowStart + secondsOf(options.durationSeconds);
    bool measuring = false;
    Clock::time_point measuredFrom = end;
    // Wakes at least once a second for the progress line. Until measuring begins it also wakes at
    // the window's start: with a ramp of 2.5 s it wakes near 1, 2 and 2.5 s, so the window does
    // not open up to a second late.
    while (Clock::now() < end) {
        const auto nextTick = std::min(end, Clock::now() + std::chrono::seconds(1));
        std::this_thread::sleep_until(measuring ? nextTick : std::min(nextTick, windowStart));
        if (!measuring && Clock::now() >= windowStart) {
            measuring = true;
            // Taken after waking, so the rates are divided by the time really measured, not by the
            // planned duration.
            measuredFrom = Clock::now();
            counters.measuring.store(true);
            if (options.serverPid) {
                report.serverBefore = readProcessUsage(*options.serverPid);
            }
        }
        if (progress != nullptr) {
            printProgress(*progress, std::chrono::duration<double>(Clock::now() - runStart).count(),
                          counters);
        }
    }
    // Closed before the joins, so what the clients do while winding down stays out of the window.
    counters.measuring.store(false);
    if (options.serverPid) {
        report.serverAfter = readProcessUsage(*options.serverPid);
    }
    // With no ramp and no duration the loop may not run at all; the window is then 0 and the
    // report leaves out what depends on it.
    report.windowSeconds =
        measuring ? std::chrono::duration<double>(Clock::now() - measuredFrom).count() : 0;
    // The workers stop by their own timers at about the same end time, so this wait is normally
    // short. The merge below must come after it.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& worker : workers) {
        report.totals.merge(worker->stats());
    }
    report.clients = options.clients;
    report.threads = options.threads;
    report.rampSeconds = options.rampSeconds;
    report.connected = counters.connected.load();
    report.loggedOn = counters.loggedOn.load();
    report.seated = counters.seated.load();
    report.lastLogonSeconds = static_cast<double>(counters.lastLogonMicros.load()) / 1e6;
    return report;
}

}  // namespace pelora::load
