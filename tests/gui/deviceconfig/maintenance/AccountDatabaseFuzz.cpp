// The account database reader on arbitrary bytes, as a short block and laid over a whole one:
// counts of any value and texts without terminators must never read outside the block.
#include "deviceconfig/maintenance/CAccountDatabase.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

namespace {

constexpr int kDatabase = 721972;

void Walk(const CAccountDatabase& accounts)
{
    for (const AccountGroup& group : accounts.groups())
        accounts.group(group.name);
    for (const AccountUser& user : accounts.users())
        accounts.user(user.name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    Walk(CAccountDatabase(bytes, static_cast<int>(size)));

    // The same bytes at each place a reader looks first: the counts, the first group and the
    // first user, inside a block of the full size.
    QByteArray block(kDatabase, '\0');
    for (const int at : {0, 6404, 6408, 329808, 329812}) {
        const int length = static_cast<int>(std::min<size_t>(size, static_cast<size_t>(kDatabase - at)));
        std::memcpy(block.data() + at, bytes, static_cast<size_t>(length));
    }
    Walk(CAccountDatabase(block.constData(), kDatabase));
    return 0;
}
