// CFakeQuorilDevice: one Quoril device connection on a free loopback port, served by a script
// on its own thread, for tests of peers that answer badly. Peer reads and writes whole
// frames; Handshake() lets any login in. After the script returns the line is held until the
// client closes it or the device goes away; the destructor also ends a script still waiting
// for a frame.
//
// Header only (it needs the Quoril wire headers, which the test target links):
//     CFakeQuorilDevice device([](CFakeQuorilDevice::Peer& peer) {
//         if (!peer.Handshake()) return;
//         ... peer.Read(header, payload); peer.Write(BuildMessage(...)); ...
//     });
//     Quoril_Login("127.0.0.1", device.Port(), ...);
#pragma once

#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CFakeQuorilDevice
{
public:
    struct Peer {
        int fd;
        uint32_t magic = quoril::wire::kMagic; // of every message both ways

        bool Read(quoril::wire::FrameHeader& header, quoril::wire::Bytes& payload)
        {
            unsigned char head[quoril::wire::kHeaderSize];
            if (!ReadAll(head, sizeof head) || quoril::wire::ParseHeader(head, sizeof head, header, magic) != 0)
                return false;
            payload.resize(header.length);
            return header.length == 0 || ReadAll(payload.data(), payload.size());
        }
        void Write(const quoril::wire::Bytes& bytes) { (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
        bool ReadAll(unsigned char* at, size_t size)
        {
            while (size > 0) {
                const ssize_t got = recv(fd, at, size, 0);
                if (got <= 0)
                    return false;
                at += got;
                size -= static_cast<size_t>(got);
            }
            return true;
        }
        // Answers Hello and Auth as a device that lets everyone in, with `deviceInfo` as the
        // device record of the Auth answer.
        bool Handshake(const quoril::wire::Bytes& deviceInfo = quoril::wire::Bytes(sizeof(QuorilDeviceInfo), 'x'))
        {
            using namespace quoril::wire;
            FrameHeader header;
            Bytes payload;
            if (!Read(header, payload) || header.type != kHello)
                return false;
            Write(BuildMessage(kChallenge, 0, Bytes(kNonceSize, 1), magic));
            if (!Read(header, payload) || header.type != kAuth)
                return false;
            Write(BuildMessage(kAuth | kReplyBit, header.sequence, CWireWriter().I32(0).Raw(deviceInfo).Take(), magic));
            return true;
        }
    };
    using Script = std::function<void(Peer&)>;

    // `magic`: the other vendors' devices speak the same protocol under their own.
    explicit CFakeQuorilDevice(Script script, uint32_t magic = quoril::wire::kMagic) : m_magic(magic)
    {
        m_listener = ListenOnLoopback(m_port);
        m_thread = std::thread([this, script] { Serve(script); });
    }
    // A TCP socket listening on a free port of 127.0.0.1, and that port.
    static int ListenOnLoopback(uint16_t& port)
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 4);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        return listener;
    }
    ~CFakeQuorilDevice()
    {
        m_done = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        {
            std::lock_guard<std::mutex> lock(m_fdMutex);
            if (m_fd >= 0)
                shutdown(m_fd, SHUT_RDWR);
        }
        m_thread.join();
    }
    CFakeQuorilDevice(const CFakeQuorilDevice&) = delete;
    CFakeQuorilDevice& operator=(const CFakeQuorilDevice&) = delete;

    uint16_t Port() const { return m_port; }

private:
    void Serve(const Script& script)
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        {
            std::lock_guard<std::mutex> lock(m_fdMutex);
            m_fd = fd;
        }
        Peer peer{fd, m_magic};
        if (!m_done)
            script(peer);
        // Hold the line until the test is done, unless the script or the client closed it.
        char sink[256];
        while (!m_done && recv(fd, sink, sizeof sink, MSG_DONTWAIT) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard<std::mutex> lock(m_fdMutex);
        close(fd);
        m_fd = -1;
    }

    uint32_t m_magic;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_done{false};
    std::mutex m_fdMutex;
    int m_fd = -1;
    std::thread m_thread;
};
