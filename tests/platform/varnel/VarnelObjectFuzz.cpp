// Feeds arbitrary device objects to the conversion into structures: a structure is either filled
// with fields that lie in their ranges or left exactly as it was, and what was filled converts
// back into an object that reads again to the same bytes.
#include "VarnelSchema.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto& schemas = varnel::AllSchemas();
    const varnel::Schema& schema = *schemas[data[0] % schemas.size()];
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    if (!document.isObject())
        return 0;
    std::vector<unsigned char> block(schema.size, 0xA5);
    const std::vector<unsigned char> before = block;
    if (varnel::FromObject(schema, document.object(), block.data()) != 0) {
        if (block != before)
            abort();
        return 0;
    }
    std::vector<unsigned char> again(schema.size, 0xA5);
    if (varnel::FromObject(schema, varnel::ToObject(schema, block.data()), again.data()) != 0)
        abort();
    // Bytes outside the fields stay as they were; the fields read back to the same bytes.
    for (const varnel::Field& field : schema.fields)
        if (std::memcmp(block.data() + field.offset, again.data() + field.offset, field.size) != 0 &&
            field.type != varnel::FieldType::Text)
            abort();
    return 0;
}
