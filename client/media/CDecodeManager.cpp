#include "media/CDecodeManager.h"

#include "api/core/CComponentRegistry.h"

namespace {

QMutex g_factoryMutex;
CDecodeManager::ChannelFactory g_factory;

CDecodeManager::ChannelFactory Factory()
{
    QMutexLocker lock(&g_factoryMutex);
    return g_factory;
}

// The pool is set up with the library: room for every live-view and playback window.
[[maybe_unused]] const int g_service = [] {
    CComponentRegistry::Service pool;
    pool.stage = CComponentRegistry::Stage::Backend;
    pool.start = [] { CDecodeManager::GetInstance()->Init(CDecodeManager::kMaxChannels); };
    return CComponentRegistry::AddService(std::move(pool));
}();

} // namespace

CDecodeManager* CDecodeManager::GetInstance()
{
    static CDecodeManager* pool = new CDecodeManager(); // lives as long as the process
    return pool;
}

void CDecodeManager::SetChannelFactory(ChannelFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<CDecodeChannel> CDecodeManager::MakeChannel(int port)
{
    const ChannelFactory factory = Factory();
    if (!factory)
        return nullptr;
    std::unique_ptr<CDecodeChannel> channel = factory(port);
    if (channel)
        channel->SetStatusCallback(0, &CDecodeManager::OnChannelStatus, this);
    return channel;
}

void CDecodeManager::OnChannelStatus(int, int, void*)
{
    // Channels report no window status the caller acts on.
}

bool CDecodeManager::Init(int count)
{
    if (count < 0 || count > kMaxChannels)
        return false;
    QMutexLocker lock(&m_mutex);
    m_count = count;
    if (!m_channels[kMaxChannels])
        m_channels[kMaxChannels] = MakeChannel(kSparePort);
    return true;
}

CDecodeChannel* CDecodeManager::GetChannel(int wndNo)
{
    QMutexLocker lock(&m_mutex);
    if (wndNo == kSparePort)
        return m_channels[kMaxChannels].get();
    if (wndNo < 0 || wndNo >= m_count)
        return nullptr;
    std::unique_ptr<CDecodeChannel>& slot = m_channels[static_cast<std::size_t>(wndNo)];
    if (!slot)
        slot = MakeChannel(wndNo);
    return slot.get();
}

void CDecodeManager::ReleaseChannels()
{
    QMutexLocker lock(&m_mutex);
    m_count = 0;
    for (auto& channel : m_channels)
        channel.reset();
}
