// A hand-made peer of the tests: a TCP socket listening on 127.0.0.1 at a free port, one thread
// serving it (the derived class's Serve), and the requests it kept, in arrival order.
//
//   class Peer : public CLoopbackPeer {
//   public:
//       Peer() { Start(); }
//       ~Peer() override { Stop(); }
//   private:
//       void Serve() override { while (!Stopping()) { … Keep(request); … } }
//   };
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLoopbackPeer
{
public:
    CLoopbackPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    virtual ~CLoopbackPeer()
    {
        Stop();
        ::close(m_fd);
    }
    CLoopbackPeer(const CLoopbackPeer&) = delete;
    CLoopbackPeer& operator=(const CLoopbackPeer&) = delete;

    int Port() const { return m_port; }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

protected:
    // The derived constructor starts the thread and the derived destructor stops it, so that
    // Serve never runs on a half-built or half-destroyed object.
    void Start()
    {
        m_thread = std::thread([this] { Serve(); });
    }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    virtual void Serve() = 0;
    bool Stopping() const { return m_stop; }
    int ListenFd() const { return m_fd; }
    void Keep(const std::string& request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
