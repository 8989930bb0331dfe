// Arbitrary bytes as an item-model drag stream: the reader returns whole records only and
// stops at the first damaged one, whatever counts the stream claims.
#include "tvwall/DecoderDragStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bool complete = false;
    const QList<DecoderDrag::Record> records = DecoderDrag::read(bytes, &complete);
    if (records.size() > DecoderDrag::kMaxRecords)
        abort();
    for (const DecoderDrag::Record& record : records) {
        (void)record.idRole(0);
        (void)record.textRole(1);
    }
    return 0;
}
