// The stream reader's RTSP connection runs through this relay on 127.0.0.1, which forwards it
// to the camera and answers the camera's challenges itself. The reader never holds the
// account: it would answer Basic as readily as Digest, at any point of the session, and Basic
// sends the password in clear. The relay answers Digest, and Basic only when that was allowed.
//
// One connection (the reader's: interleaved TCP, or the RTSP requests alone when the media
// come over UDP): requests go out with the camera's own address in place of the relay's;
// interleaved frames pass untouched both ways.
#pragma once

#include "OnvifSoap.h"

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace onvif {

class CRtspRelay
{
public:
    CRtspRelay(std::string user, std::string password, bool allowBasic, int timeoutMs);
    ~CRtspRelay();
    CRtspRelay(const CRtspRelay&) = delete;
    CRtspRelay& operator=(const CRtspRelay&) = delete;

    // Connects to the camera of `url` (rtsp://host[:port]/path, no credentials in it), listens
    // on 127.0.0.1 and starts the relay's thread. ONVIF_OK with `local`, the address the
    // reader opens (the same path on the relay), or an OnvifError.
    int Start(const std::string& url, std::string& local);
    // Ends the thread and both connections.
    void Stop();
    // Why the camera was refused credentials, once it was: ONVIF_ERR_BASIC_REFUSED when it
    // asked for Basic alone, ONVIF_ERR_NOT_AUTHORIZED when for no scheme answered here or
    // when it refused the credentials it was given (a wrong user name or password).
    int Refusal() const { return m_refusal.load(); }

    // The size of the RTSP message or interleaved frame at the front of `buffer`: 0 while it
    // is incomplete, std::string::npos when it breaks the framing or its limits. `headSize`
    // is the message's head up to and with its empty line (0 for a frame).
    static size_t MessageSize(const std::string& buffer, size_t& headSize);

    enum class Scheme { kNone, kDigest, kBasic };
    // What the challenge of a 401 answer asks for, as the relay would answer it.
    struct Challenge {
        Scheme scheme = Scheme::kNone; // kNone when nothing offered is answered here
        bool basicOffered = false;     // tells a refused Basic from no scheme at all
        DigestChallenge digest;        // with kDigest
    };
    // Reads the WWW-Authenticate headers of an answer's head (the status line first): the first
    // Digest challenge that reads wins, Basic only when `allowBasic`.
    static Challenge ReadChallenge(const std::string& head, bool allowBasic);

private:
    // A request of the reader, kept until its answer came, to be sent again with credentials.
    struct Request {
        std::string method, uri;
        std::string head; // the request line and headers, without Authorization and the empty line
        std::string body;
        bool answered = false; // sent again with credentials once already
    };

    void Run();
    void FromReader(const std::string& message, size_t headSize);
    void FromCamera(const std::string& message, size_t headSize);
    void SendRequest(const Request& request);
    // Takes the challenge of a 401 answer; false when it offers nothing that is answered.
    bool TakeChallenge(const std::string& head);

    std::string m_user, m_password;
    bool m_allowBasic;
    int m_timeoutMs;
    std::string m_localOrigin, m_cameraOrigin; // "rtsp://host:port" of each side
    int m_listen = -1;
    int m_reader = -1;
    int m_camera = -1;
    std::string m_toCamera, m_toReader;

    std::map<std::string, Request> m_pending; // by CSeq
    Scheme m_scheme = Scheme::kNone;
    DigestChallenge m_digest;
    std::atomic<int> m_refusal{0};

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

} // namespace onvif
