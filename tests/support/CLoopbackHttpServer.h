// A tiny HTTP/1.1 server on 127.0.0.1 for tests of code that talks HTTP to a peer
// (cloud client, updater downloads). It listens on a free port chosen by the kernel,
// answers each request on its own worker thread through a handler the test gives,
// and stops in its destructor.
//
//   CLoopbackHttpServer server([](const CLoopbackHttpServer::Request& req) {
//       CLoopbackHttpServer::Reply reply;
//       reply.body = "{\"result\":1}";
//       return reply;
//   });
//   ASSERT_TRUE(server.Start());
//   std::string address = server.Address();   // "127.0.0.1:<port>"
//
// A reply can be delayed (to test time-outs), drip its body byte by byte (a slow peer
// that never stalls), be cut off without a body (connection closed early) or be raw
// bytes written instead of a well-formed response.
//
// UseTls(certificate, key) before Start serves HTTPS instead (see CTestCertificates for
// certificates made at test time); a client that aborts the handshake is simply dropped.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ssl_ctx_st;

class CLoopbackHttpServer
{
public:
    struct Request {
        std::string method;
        std::string path;                           // with the query text, as sent
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        std::map<std::string, std::string> headers; // extra headers
        int delayMs = 0;                            // wait before answering
        int dripMs = 0;                             // when set, the body goes one byte at a time, this far apart
        bool closeWithoutAnswer = false;            // drop the connection instead
        std::string raw;                            // when set, sent as-is instead of a response
        struct Later {
            int afterMs;
            std::string bytes;
        };
        std::vector<Later> later; // sent after the answer, each after its pause
        int holdMs = 0;           // then the connection stays open this long
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit CLoopbackHttpServer(Handler handler);
    ~CLoopbackHttpServer();
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    // Serves TLS with this PEM certificate (chain) and key; call before Start. False when
    // the files cannot be used.
    bool UseTls(const std::string& certificateFile, const std::string& keyFile);

    bool Start();
    void Stop();

    int Port() const { return m_port; }
    std::string Address() const; // "127.0.0.1:<port>"

    // Every request seen so far, in arrival order.
    std::vector<Request> Requests() const;
    int RequestCount() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler m_handler;
    ssl_ctx_st* m_tls = nullptr;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_running{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<std::thread> m_workers;
};
