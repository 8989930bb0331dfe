#include "ConfigIdSizes.h"

#include "ConfigLayouts.h"
#include "ConfigPageTable.h"

#include "deviceconfig/general/CRemoteChannelDlg.h"

namespace cfg {

namespace {

// The ids without a row in the page table (whose rows hold their pages' sizes): the main
// panel's capability block and the answers of requests. Ids 6, 12, 13, 23, 33, 50, 51, 53 to 59,
// 63, 64 and everything from 69 on are requests or answers of any size: they are in neither list
// (or their row holds no size).
constexpr IdSize kSizes[] = {
    {IdSystemFunction, sizeof(SystemFunction)},
    {IdWifiSearch, sizeof(WifiApList)},
    {IdUsersAgain, sizeof(AccountDatabase)},
    {IdRemoteChannel, CRemoteChannelDlg::kRemoteInfoBytes},
};

} // namespace

int blockSize(int id)
{
    if (const PageRow* row = pageRowOf(id); row && row->size > 0)
        return row->size;
    for (const IdSize& entry : kSizes)
        if (entry.id == id)
            return entry.size;
    return 0;
}

} // namespace cfg
