// A server on the loopback for fuzz targets that drive a client over HTTP: it answers each
// connection's request with the next of the replies set for the current input, then closes;
// once they run out it closes the connection unanswered. It lives as long as the process.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CFuzzReplyServer
{
public:
    CFuzzReplyServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length))
            abort();
        m_port = ntohs(address.sin_port);
        std::thread(&CFuzzReplyServer::Serve, this).detach();
    }

    int Port() const { return m_port; }

    void SetReplies(std::vector<std::string> replies)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies = std::move(replies);
        m_next = 0;
    }

private:
    void Serve()
    {
        for (;;) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            ReadRequest(connection);
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_next < m_replies.size())
                    reply = m_replies[m_next++];
            }
            for (size_t sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
        }
    }

    // The request's head and as much of its body as it announces.
    static void ReadRequest(int connection)
    {
        std::string request;
        char buffer[4096];
        for (;;) {
            const size_t head = request.find("\r\n\r\n");
            if (head != std::string::npos) {
                const size_t field = request.find("Content-Length: ");
                const size_t body =
                    field == std::string::npos ? 0 : std::strtoul(request.c_str() + field + 16, nullptr, 10);
                if (request.size() >= head + 4 + body)
                    return;
            }
            pollfd p{connection, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_replies;
    size_t m_next = 0;
};

// The one server of the process (its thread never ends, so it is never destroyed).
inline CFuzzReplyServer& FuzzReplyServer()
{
    static CFuzzReplyServer* server = new CFuzzReplyServer;
    return *server;
}
