#include "CQuorilUpgrade.h"

#include "CWireReader.h"
#include "CWireWriter.h"

#include <algorithm>
#include <chrono>

namespace quoril {

using namespace wire;

namespace {
constexpr size_t kChunkSize = 64 * 1024;
constexpr int kStepWaitMs = 30000;
constexpr int kStatusPollMs = 100;
} // namespace

CQuorilUpgrade::CQuorilUpgrade(std::shared_ptr<CQuorilSession> session, int loginHandle, int handle, std::string source,
                               bool online, std::chrono::seconds stallTime, QuorilUpgradeCallback onProgress,
                               void* user)
    : m_session(std::move(session))
    , m_loginHandle(loginHandle)
    , m_handle(handle)
    , m_source(std::move(source))
    , m_online(online)
    , m_stallTime(stallTime)
    , m_onProgress(onProgress)
    , m_user(user)
{
}

CQuorilUpgrade::~CQuorilUpgrade()
{
    Close();
    if (m_file)
        std::fclose(m_file);
}

int CQuorilUpgrade::Start()
{
    if (!m_online) {
        m_file = std::fopen(m_source.c_str(), "rb");
        if (!m_file)
            return QUORIL_ERR_INVALID_ARGUMENT;
        if (std::fseek(m_file, 0, SEEK_END) != 0 || (m_total = std::ftell(m_file)) < 0 || m_total > 0x7fffffff
            || std::fseek(m_file, 0, SEEK_SET) != 0)
            return QUORIL_ERR_INVALID_ARGUMENT;
    }
    const std::shared_ptr<CQuorilUpgrade> self = shared_from_this();
    // Progress reports take this mutex first, so none runs before the worker knows itself.
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    m_worker = std::thread([self] { self->Run(); });
    m_workerId = m_worker.get_id();
    return 0;
}

void CQuorilUpgrade::Close()
{
    if (m_closing.exchange(true))
        return;
    const bool fromWorker = std::this_thread::get_id() == m_workerId;
    if (!fromWorker)
        std::lock_guard<std::mutex> waitForCallback(m_callbackMutex);
    if (m_worker.joinable()) {
        if (fromWorker)
            m_worker.detach();
        else
            m_worker.join();
    }
}

void CQuorilUpgrade::Report(int total, int sent)
{
    std::lock_guard<std::mutex> lock(m_callbackMutex);
    if (!m_closing && m_onProgress)
        m_onProgress(m_loginHandle, m_handle, total, sent, m_user);
}

void CQuorilUpgrade::Run()
{
    const std::string name = m_online ? m_source : m_source.substr(m_source.find_last_of('/') + 1);
    int result = m_session->Request(
        kUpgradeStart,
        CWireWriter().U8(m_online ? 1 : 0).U32(static_cast<uint32_t>(m_total)).Text(name.substr(0, 255)).Take(),
        kStepWaitMs);
    long sent = 0;
    std::vector<unsigned char> chunk(kChunkSize);
    while (result == 0 && !m_online && sent < m_total && !m_closing) {
        const size_t got = std::fread(chunk.data(), 1, chunk.size(), m_file);
        if (got == 0) {
            result = QUORIL_ERR_UPGRADE_FAILED; // the file shrank under us
            break;
        }
        result =
            m_session->Request(kUpgradeData, Bytes(chunk.begin(), chunk.begin() + static_cast<long>(got)), kStepWaitMs);
        if (result != 0)
            break;
        sent += static_cast<long>(got);
        Report(static_cast<int>(m_total), static_cast<int>(sent));
    }
    if (result == 0 && !m_online && !m_closing) {
        result = m_session->Request(kUpgradeEnd, {}, kStepWaitMs);
        if (result == 0)
            Report(static_cast<int>(m_total), -1);
    }
    // The device now downloads (online) or writes its flash; its state is asked for until it
    // ends, each change reported once. A device that answers but whose state stops changing
    // would be asked for ever: it fails once its state has stood still for the stall time.
    int lastPhase = -1;
    int lastValue = -1;
    auto lastChange = std::chrono::steady_clock::now();
    while (result == 0 && !m_closing) {
        Bytes fields;
        result = m_session->Request(kUpgradeStatus, {}, kStepWaitMs, &fields);
        if (result != 0)
            break;
        CWireReader reader(fields);
        const int32_t phase = reader.I32();
        const int32_t value = reader.I32();
        if (!reader.AtEnd()) {
            result = QUORIL_ERR_PROTOCOL;
            break;
        }
        if (phase == 4) {
            // The device's own percent is only sampled, and its last writing step may fall
            // between two asks: a device that is done has written the whole image, so the
            // writing report ends at 100 before the success.
            if (lastPhase != 2 || lastValue < 100)
                Report(-1, 100);
            m_state = QUORIL_UPGRADE_DONE;
            Report(static_cast<int>(m_total), static_cast<int>(m_total));
            return;
        }
        if (phase == 5) {
            result = value < 0 ? value : QUORIL_ERR_UPGRADE_FAILED;
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (phase != lastPhase || value != lastValue) {
            lastChange = now;
            if (phase == 2 || phase == 3)
                Report(phase == 2 ? -1 : -2, std::clamp(value, 0, 100));
        } else if (now - lastChange >= m_stallTime) {
            result = QUORIL_ERR_TIMEOUT;
            break;
        }
        lastPhase = phase;
        lastValue = value;
        for (int waited = 0; waited < kStatusPollMs && !m_closing; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_closing)
        return;
    // A failure reports no total and the reason in place of the sent size.
    m_state = QUORIL_UPGRADE_FAILED;
    Report(0, result);
}

} // namespace quoril
