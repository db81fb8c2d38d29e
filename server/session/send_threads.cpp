/*
 * Runs a fixed set of threads, each with its own io_context, and assigns a session to one by its
 * ID modulo their number.
 */
#include "server/session/send_threads.h"

#include <algorithm>

namespace pelora::server {

SendThreads::SendThreads(std::size_t count) {
    for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
        workers_.push_back(std::make_unique<Worker>());
        // The worker lives on the heap, so this reference stays valid in its thread when the
        // vector grows.
        Worker& worker = *workers_.back();
        worker.thread = std::thread([&worker] { worker.io.run(); });
    }
}

SendThreads::~SendThreads() {
    // Without its work guard, run() returns once its handlers are done; with the guard still held,
    // join would wait forever.
    for (const auto& worker : workers_) {
        worker->work.reset();
    }
    for (const auto& worker : workers_) {
        worker->thread.join();
    }
}

boost::asio::io_context& SendThreads::contextFor(std::uint64_t sessionId) {
    return workers_[sessionId % workers_.size()]->io;
}

}  // namespace pelora::server
