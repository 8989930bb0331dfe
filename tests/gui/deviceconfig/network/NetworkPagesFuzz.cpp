// Each network page on arbitrary bytes as its reply, then saved unedited: no access outside the
// block (the sanitizers watch), and every byte outside the page's own fields goes back as it
// came.
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "PageFuzzHost.h"
#include "deviceconfig/network/CNet3GConfig.h"
#include "deviceconfig/network/CNetARSPConfig.h"
#include "deviceconfig/network/CNetAlarmCenterConfig.h"
#include "deviceconfig/network/CNetDomainServerSetConfig.h"
#include "deviceconfig/network/CNetGodEyeConfig.h"
#include "deviceconfig/network/CNetIPFiliter.h"
#include "deviceconfig/network/CNetIpv6Config.h"
#include "deviceconfig/network/CNetKeyBoardConfig.h"
#include "deviceconfig/network/CNetLocalSDKPlatformConfig.h"
#include "deviceconfig/network/CNetMobileConfig.h"
#include "deviceconfig/network/CNetNTPConfig.h"
#include "deviceconfig/network/CNetPMSConfig.h"
#include "deviceconfig/network/CNetPhoneConfig.h"
#include "deviceconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "deviceconfig/network/CNetSPVMNConfig.h"
#include "deviceconfig/network/CNetTutkConfig.h"
#include "deviceconfig/network/CNetUPNPConfig.h"
#include "deviceconfig/network/CNetVPNConfig.h"
#include "deviceconfig/network/CNetWifiConfig.h"
#include "deviceconfig/network/CNetDASConfig.h"
#include "deviceconfig/network/CNetDDNSConfig.h"
#include "deviceconfig/network/CNetEmailConfig.h"
#include "deviceconfig/network/CNetFTPConfig.h"
#include "deviceconfig/network/CNetPPOEConfig.h"
#include "deviceconfig/network/CNetRTSPConfig.h"
#include "deviceconfig/network/CNetTCPIPConfig.h"
#include "deviceconfig/network/CNetZeltCloudConfig.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Range = std::pair<int, int>; // first byte, width

// Pairs a page with the byte ranges its save may rewrite; an empty list means that every byte has
// to come back. A range that is too wide silently excuses a changed byte, so the ranges must
// follow what the page really writes.
struct Page {
    std::unique_ptr<CConfigPageBase> page;
    std::vector<Range> fields; // what the page may write
};

// Filled once in LLVMFuzzerInitialize and reused for every input, so a page keeps its state from
// one input to the next. Each input therefore loads a new block before it saves.
std::vector<Page>* g_pages = nullptr;

// Five service entries of 336 bytes start at byte 324, each with four writable ranges. For i = 1
// the entry starts at 660, which gives {660, 1}, {726, 64}, {864, 64} and {928, 64}; the last
// entry's final range ends before byte 2000.
std::vector<Range> ddnsEntries()
{
    std::vector<Range> fields;
    for (int i = 0; i < 5; ++i) {
        const int at = 324 + 336 * i;
        for (const Range& r : std::vector<Range>{{0, 1}, {66, 64}, {204, 64}, {268, 64}})
            fields.emplace_back(at + r.first, r.second);
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Has to come before the pages are built, since a QWidget cannot be constructed until an
    // application object exists.
    startPageFuzzHost("network_pages_fuzz");
    g_pages = new std::vector<Page>;
    // {108, 5} ends at byte 112, so the 35-byte MAC text at 113 to 147 must come back untouched,
    // while {148, 1} admits the DHCP flag right behind it.
    g_pages->push_back({std::make_unique<CNetTCPIPConfig>(), {{68, 20}, {108, 5}, {148, 1}, {280, 8}, {512, 4}}});
    g_pages->push_back({std::make_unique<CNetRTSPConfig>(), {{2568, 1}, {2640, 4}}});
    g_pages->push_back({std::make_unique<CNetPPOEConfig>(), {{0, 1}, {76, 128}, {208, 4}}});
    g_pages->push_back({std::make_unique<CNetZeltCloudConfig>(), {{0, 1}, {4, 4}}});
    g_pages->push_back({std::make_unique<CNetDASConfig>(), {{0, 65}, {68, 196}}});
    g_pages->push_back({std::make_unique<CNetEmailConfig>(), {{0, 1}, {4, 64}, {72, 132}, {208, 97}, {593, 64}}});
    g_pages->push_back({std::make_unique<CNetFTPConfig>(), {{0, 1}, {4, 64}, {72, 133}, {208, 264}}});
    g_pages->push_back({std::make_unique<CNetDDNSConfig>(), ddnsEntries()});
    // The placed service pages write only what the operator changed: unedited, they send the
    // reply back whole.
    g_pages->push_back({std::make_unique<CNet3GConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetARSPConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetAlarmCenterConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetDomainServerSetConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetGodEyeConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetIPFiliter>(), {}});
    g_pages->push_back({std::make_unique<CNetIpv6Config>(), {}});
    g_pages->push_back({std::make_unique<CNetKeyBoardConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetLocalSDKPlatformConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetMobileConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetNTPConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetPMSConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetPhoneConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetPhoneMultiMediaMsgConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetSPVMNConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetTutkConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetUPNPConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetVPNConfig>(), {}});
    g_pages->push_back({std::make_unique<CNetWifiConfig>(), {}});
    // The same -1 is the channel given to onUpdateConfig for each input. A page ignores a reply
    // for a channel it is not bound to, and a mismatch would leave the reply unread.
    for (Page& entry : *g_pages)
        bindFuzzPage(*entry.page, -1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses the page, so an empty input has nothing to run.
    if (size < 1)
        return 0;
    // There are 27 pages, so a first byte of 30 gives index 3, the cloud page. Adding or
    // reordering pages changes which page a stored input reaches.
    Page& entry = (*g_pages)[data[0] % g_pages->size()];
    CConfigPageBase* page = entry.page.get();
    QByteArray reply(page->blockSize(), '\0');
    // Repeats the remaining input until the block is full: three input bytes leave two, which
    // alternate through the block. With only the page byte present the block stays zero, and the
    // size test also keeps the modulo from dividing by zero.
    for (int i = 0; i < reply.size() && size > 1; ++i)
        reply[i] = static_cast<char>(data[1 + static_cast<size_t>(i) % (size - 1)]);
    QByteArray sent;
    // The signal hands over a raw pointer, so the bytes are copied into sent while the signal is
    // being delivered.
    const QMetaObject::Connection spy =
        QObject::connect(page, &CConfigPageBase::saveConfig,
                         [&sent](int, char* block, int length) { sent = QByteArray(block, length); });
    page->onUpdateConfig(page->configId(), kFuzzDevice, -1, reply.data());
    page->onSaveConfig();
    // The lambda refers to the local variable sent, while the page lives on to the next input, so
    // the connection must end here.
    QObject::disconnect(spy);
    if (sent.isEmpty())
        return 0; // refused by a check: nothing went out
    // An abort is what the fuzzer records as a finding. Checking the size first also keeps sent[i]
    // inside its array in the comparison below.
    if (sent.size() != reply.size())
        std::abort();
    // Marks the bytes the page may write. The listed ranges must lie inside the block, because
    // indexing this vector is not bounds-checked.
    std::vector<bool> own(static_cast<size_t>(reply.size()), false);
    for (const Range& r : entry.fields)
        for (int i = r.first; i < r.first + r.second; ++i)
            own[static_cast<size_t>(i)] = true;
    // Only the unmarked bytes are compared; what a page writes into its own ranges is not judged
    // here.
    for (int i = 0; i < reply.size(); ++i)
        if (!own[static_cast<size_t>(i)] && sent[i] != reply[i])
            std::abort();
    return 0;
}
