#pragma once
// The writing end of a session's socket on a send thread: an asio socket of that thread's
// context on the session's own descriptor, which only that thread touches; the loop thread
// keeps reading through the session's socket. The session's socket owns the descriptor: this
// one lets it go (never closes it), and the session closes it only once this one has, so the
// number cannot be reused under a write in flight. It is a socket rather than a plain descriptor
// so that a write to a peer that has gone fails with an error (MSG_NOSIGNAL), not a SIGPIPE.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace pelora::server {

class SocketWriter {
public:
    SocketWriter(boost::asio::io_context& io, const boost::asio::ip::tcp& protocol, int descriptor)
        : socket_(io, protocol, descriptor) {}
    ~SocketWriter() {
        boost::system::error_code ignored;
        socket_.release(ignored);
    }
    SocketWriter(const SocketWriter&) = delete;
    SocketWriter& operator=(const SocketWriter&) = delete;

    boost::asio::ip::tcp::socket& socket() { return socket_; }

private:
    boost::asio::ip::tcp::socket socket_;
};

}  // namespace pelora::server
