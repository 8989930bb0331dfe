// One logged-in ONVIF device: where its services are, what it offers, how to authenticate.
// Every request opens its own connection, so several threads may call at once.
#pragma once

#include "OnvifSoap.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace onvif {

class COnvifDevice
{
public:
    struct Profile {
        std::string token;
        std::string sourceToken;
        int width = 0;
        int height = 0;
        std::string encoding; // "H264", "H265", "JPEG", "MPEG4"; empty when not told
    };
    struct Channel {
        std::string sourceToken;
        std::vector<Profile> profiles; // those the stream reader can show first, each group largest first
    };
    // 2 for H.264 and H.265, 1 for an encoding not told, 0 for one the stream reader cannot use.
    static int EncodingRank(const std::string& encoding);

    COnvifDevice(std::string host, int port, std::string user, std::string password, int timeoutMs);
    ~COnvifDevice();
    COnvifDevice(const COnvifDevice&) = delete;
    COnvifDevice& operator=(const COnvifDevice&) = delete;

    // Reads the device clock, then capabilities, information, sources, relays and profiles.
    int Login();
    // The device's clock against ours, unauthenticated as the standard allows; also the
    // keep-alive.
    int SyncClock(int timeoutMs);
    // Overwrites the credentials.
    void Wipe();

    // One SOAP call. `service` is a path on the login's host; `auth` adds the security header.
    int Call(const std::string& service, const std::string& action, const std::string& body, bool auth, Envelope& reply,
             int timeoutMs = 0);

    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }
    const std::string& MediaPath() const { return m_mediaPath; }
    const std::string& PtzPath() const { return m_ptzPath; }
    const std::string& ImagingPath() const { return m_imagingPath; }
    const std::string& EventsPath() const { return m_eventsPath; }
    const std::string& DevicePath() const { return m_devicePath; }
    const std::vector<Channel>& Channels() const { return m_channels; }
    const Profile* FindProfile(int channel, int stream) const;
    // Channel and stream of a profile token; false when unknown.
    bool FindProfileToken(const std::string& token, int& channel, int& stream) const;

    // ---- operations on the logged-in device; OnvifError results
    // rtsp:// URLs of the channel's stream without credentials: as the device named it, and
    // the same on the login's host (for a device that names an address unreachable from here).
    int StreamUrl(int channel, int stream, std::string& url, std::string& loginHostUrl);
    int KeyFrame(int channel, int stream);
    int Ptz(int channel, int command, int value1, int value2, bool stop);
    int Reboot();
    int SetTime(int64_t utcMs, int zoneMinutes);
    int Subscribe();
    int Unsubscribe();

    std::string serial, manufacturer, model, firmware, hardwareId;
    int relayOutputs = 0;

    // Keep-alive state: misses belong to the keep-alive thread; lost is read by logouts too.
    int misses = 0;
    std::atomic<bool> lost{false};
    std::string subscription; // pull-point address while alarm listening is on
    std::mutex subscriptionMutex;

private:
    std::string LocalPath(const std::string& xaddr, const std::string& fallback) const;
    int ReadCapabilities();
    int ReadDeviceInformation();
    int ReadSources();
    int ReadProfiles();
    int PresetToken(const std::string& profile, int number, std::string& token);

    std::string m_host;
    int m_port;
    std::string m_user;
    std::string m_password;
    int m_timeoutMs;
    std::atomic<int64_t> m_clockOffsetMs{0};

    std::string m_devicePath = "/onvif/device_service";
    std::string m_mediaPath, m_ptzPath, m_imagingPath, m_eventsPath;
    std::vector<Channel> m_channels;

    // HTTP Digest, once the device asked for it.
    std::mutex m_digestMutex;
    bool m_digest = false;
    DigestChallenge m_challenge;
};

} // namespace onvif
