#pragma once
// Threads that hand the sessions' bytes to the kernel. On one machine most of a busy server's
// time is the kernel's send path (a loopback send also delivers to, and wakes, the reader), so
// the writes go to a few threads while the rules, the tables and the store stay on the server's
// one loop thread, their only owner. A session's writer is always the same thread, so its frames
// keep their order.

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace pelora::server {

class SendThreads {
public:
    // Starts `count` threads (at least one).
    explicit SendThreads(std::size_t count);
    // Lets every write that was handed over finish (or fail), then joins the threads.
    ~SendThreads();
    SendThreads(const SendThreads&) = delete;
    SendThreads& operator=(const SendThreads&) = delete;

    boost::asio::io_context& contextFor(std::uint64_t sessionId);
    std::size_t size() const { return workers_.size(); }

private:
    struct Worker {
        boost::asio::io_context io;
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{
            io.get_executor()};
        std::thread thread;
    };
    std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace pelora::server
