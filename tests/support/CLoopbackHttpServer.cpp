/*
 * Answers HTTP or HTTPS requests on a loopback port with whatever a handler returns, including
 * slow, broken off or malformed replies, and keeps the requests for a test to look at. Start opens
 * the listener and a thread running AcceptLoop, which gives each connection a worker thread in
 * Serve; that reads one request, records it, asks the handler and plays the reply out. The threads
 * share m_running, which the waiting loops poll so that Stop can end them, and m_mutex, which
 * guards the recorded requests and the list of workers. UseTls has to come before Start.
 */
#include "CLoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace {

// How long a client may stay silent before its connection is dropped: longer than any
// client time-out in the tests, so a client waiting on a stalled answer always meets its
// own time-out first, however slow the machine.
constexpr int kClientSilenceSeconds = 60;

// Waits in short steps, so that Stop() is not held up: false when the client stayed
// silent too long or the server stops.
bool WaitReadable(int fd, const std::atomic<bool>& running)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kClientSilenceSeconds);
    while (running && std::chrono::steady_clock::now() < until) {
        pollfd pfd{fd, POLLIN, 0};
        int ready = ::poll(&pfd, 1, 50);
        // A hang-up by the client also makes poll return above 0, so the read that follows sees
        // the end of the stream instead of waiting here.
        if (ready > 0)
            return true;
        // An interrupted poll is tried again; the deadline was fixed before the loop, so
        // interruptions do not extend it.
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool SendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop goes on from what was accepted.
        // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that
        // would end the test program.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    // Any other code still gets a reason phrase, so the status line keeps its three parts.
    default:
        return "Status";
    }
}

} // namespace

CLoopbackHttpServer::CLoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {}

CLoopbackHttpServer::~CLoopbackHttpServer()
{
    // The workers read m_tls, so they must have ended before the context is freed.
    Stop();
    SSL_CTX_free(m_tls);
}

bool CLoopbackHttpServer::UseTls(const std::string& certificateFile, const std::string& keyFile)
{
    if (m_running)
        return false;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        return false;
    if (SSL_CTX_use_certificate_chain_file(context, certificateFile.c_str()) != 1
        || SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(context) != 1) {
        SSL_CTX_free(context);
        // OpenSSL's error queue belongs to the thread, so entries left here could confuse a later
        // TLS call the test makes on the same thread.
        ERR_clear_error();
        return false;
    }
    // The former context is replaced only once the new one has loaded completely; a failed call
    // leaves it in use.
    SSL_CTX_free(m_tls);
    m_tls = context;
    return true;
}

bool CLoopbackHttpServer::Start()
{
    if (m_running)
        return true;
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return false;
    int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 16) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Set before the thread starts, since AcceptLoop returns at once when it finds the flag false.
    m_running = true;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void CLoopbackHttpServer::Stop()
{
    // Only the first call after a Start does the work, so the destructor may follow an explicit
    // Stop. A handler must not call this: it runs on a worker, which would then be joining itself.
    if (!m_running.exchange(false))
        return;
    // With the accept thread gone, no worker can be added after the list is taken below, and
    // nothing polls the listener when it is closed.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    ::close(m_listenFd);
    m_listenFd = -1;
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    // Joined without the lock, because a worker may still need m_mutex to record its request.
    for (auto& worker : workers)
        worker.join();
}

std::string CLoopbackHttpServer::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::vector<CLoopbackHttpServer::Request> CLoopbackHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int CLoopbackHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_requests.size());
}

void CLoopbackHttpServer::AcceptLoop()
{
    while (m_running) {
        pollfd pfd{m_listenFd, POLLIN, 0};
        if (::poll(&pfd, 1, 50) <= 0)
            continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Finished workers stay in the list too; they are joined in Stop.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void CLoopbackHttpServer::Serve(int fd)
{
    // With TLS every read and write goes through the session; the socket stays blocking,
    // bounded by socket time-outs instead of poll.
    SSL* ssl = nullptr;
    if (m_tls) {
        // This worker thread is ours alone; OpenSSL writes without MSG_NOSIGNAL.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        timeval limit{kClientSilenceSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ssl = SSL_new(m_tls);
        if (!ssl || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ERR_clear_error();
            ::close(fd);
            return;
        }
    }
    auto receive = [this, fd, ssl](char* buffer, size_t size) -> ssize_t {
        if (ssl) {
            // Bytes already decrypted inside the session do not show up in poll. If a 10000 byte
            // record is read into a 4096 byte buffer, 5904 bytes remain that only SSL_pending
            // reports.
            if (SSL_pending(ssl) == 0 && !WaitReadable(fd, m_running))
                return -1;
            return SSL_read(ssl, buffer, static_cast<int>(size));
        }
        if (!WaitReadable(fd, m_running))
            return -1;
        return ::recv(fd, buffer, size, 0);
    };
    auto send = [fd, ssl](const std::string& data) {
        if (!ssl)
            return SendAll(fd, data);
        // An empty string counts as sent, as SSL_write is not meant to be called with zero bytes.
        return data.empty() || SSL_write(ssl, data.data(), static_cast<int>(data.size())) > 0;
    };
    auto finish = [fd, ssl](bool shutdownFirst) {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ERR_clear_error();
        }
        if (shutdownFirst)
            ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    };

    // Read the head, then as much body as Content-Length announces; give up after a
    // long silence, or at once when the server stops, so a broken client cannot hang the
    // test's teardown.
    std::string data;
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    char buffer[4096];
    while (m_running) {
        // With the blank line at offset 40 and a Content-Length of 12, reading ends once 56 bytes
        // are there.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + wanted)
            break;
        ssize_t n = receive(buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        if (headEnd == std::string::npos) {
            headEnd = data.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::string head = Lower(data.substr(0, headEnd));
                size_t at = head.find("content-length:");
                if (at != std::string::npos)
                    wanted = std::strtoul(head.c_str() + at + 15, nullptr, 10);
            }
        }
    }
    if (headEnd == std::string::npos) {
        finish(false);
        return;
    }

    Request request;
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t sp1 = first.find(' ');
    size_t sp2 = first.find(' ', sp1 + 1);
    if (sp1 != std::string::npos) {
        request.method = first.substr(0, sp1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4.
        request.path = first.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
    }
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // Names are stored in lower case, so a handler must look them up that way; a repeated
            // header keeps its last value.
            request.headers[Lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    // Shorter than announced when the client stopped sending early; the request is recorded and
    // handled all the same.
    request.body = data.substr(headEnd + 4, wanted);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }

    // Called without the lock, so a handler may ask for Requests(). Connections served at the same
    // time call it in parallel, so state it shares needs its own guard.
    Reply reply = m_handler ? m_handler(request) : Reply{};
    // Sleep in small steps so Stop() is not held up by a long delay or a drip.
    auto pause = [this](int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (m_running && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    pause(reply.delayMs);

    if (!reply.closeWithoutAnswer && m_running) {
        std::string out = reply.raw;
        // A raw reply goes out exactly as given; status, headers and body are then ignored.
        if (out.empty()) {
            out = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
            out += "Content-Type: " + reply.contentType + "\r\n";
            out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
            for (const auto& [name, value] : reply.headers)
                out += name + ": " + value + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += reply.body;
        }
        if (reply.dripMs <= 0) {
            send(out);
        } else {
            const size_t headEnd = out.find("\r\n\r\n");
            // The head goes out in one piece and only the body drips. Raw bytes without a blank
            // line drip from the first byte.
            const size_t headSize = headEnd == std::string::npos ? 0 : headEnd + 4;
            bool sent = send(out.substr(0, headSize));
            for (size_t at = headSize; sent && m_running && at < out.size(); ++at) {
                pause(reply.dripMs);
                sent = send(out.substr(at, 1));
            }
        }
    }
    for (const Reply::Later& piece : reply.later) {
        // Each delay counts from the end of the piece before it, not from the start of the reply.
        pause(piece.afterMs);
        if (!m_running || !send(piece.bytes))
            break;
    }
    // Keeps the connection open after the last byte, so the client does not see it close until
    // then.
    pause(reply.holdMs);
    finish(true);
}
