// Feeds arbitrary device objects to the conversion into structures: a structure is either filled
// with fields that lie in their ranges or left exactly as it was, and what was filled converts
// back into an object that reads again to the same bytes.
#include "VarnelSchema.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kMaxBuiltSchemaBytes = 64 * 1024;

// Without a '{' first, the bytes build an object of the schema's own field names, which a
// mutation of JSON text rarely reaches: a byte picks the field, a byte the kind of value,
// then eight bytes give a number or the length-prefixed text that follows.
QJsonObject BuildObject(const varnel::Schema& schema, const uint8_t* data, size_t size)
{
    QJsonObject object;
    size_t at = 0;
    while (!schema.fields.empty() && at + 10 <= size) {
        const varnel::Field& field = schema.fields[data[at] % schema.fields.size()];
        const uint8_t kind = data[at + 1];
        int64_t number = 0;
        std::memcpy(&number, data + at + 2, sizeof number);
        at += 10;
        QJsonValue value;
        switch (kind % 4) {
        case 0:
            value = static_cast<double>(number);
            break;
        case 1: // a number near the field's own range
            value = static_cast<double>(field.min + (number % 4) - 1 + (kind & 4 ? field.max - field.min : 0));
            break;
        case 2: {
            const size_t length = std::min(size - at, static_cast<size_t>(data[at - 8]));
            value = QString::fromUtf8(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
            at += length;
            break;
        }
        default:
            value = (number & 1) != 0;
        }
        object.insert(QString::fromStdString(field.name), value);
    }
    return object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto& schemas = varnel::AllSchemas();
    const varnel::Schema& schema = *schemas[data[0] % schemas.size()];
    QJsonObject input;
    if (size > 1 && data[1] == '{') {
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
        if (!document.isObject())
            return 0;
        input = document.object();
    } else {
        // The tables of megabytes repeat the small ones' fields thousands of times, at a
        // fraction of a second a run; JSON text still reaches them.
        if (schema.size > kMaxBuiltSchemaBytes)
            return 0;
        input = BuildObject(schema, data + 1, size - 1);
    }
    std::vector<unsigned char> block(schema.size, 0xA5);
    const std::vector<unsigned char> before = block;
    if (varnel::FromObject(schema, input, block.data()) != 0) {
        if (block != before)
            abort();
        return 0;
    }
    // Only the fields the object named were written; the others still hold the fill, which
    // need not lie in any field's range, so only the named ones are read back.
    QJsonObject written = varnel::ToObject(schema, block.data());
    for (const QString& key : written.keys())
        if (!input.contains(key))
            written.remove(key);
    std::vector<unsigned char> again(schema.size, 0xA5);
    if (varnel::FromObject(schema, written, again.data()) != 0)
        abort();
    // The fields read back to the same bytes.
    for (const varnel::Field& field : schema.fields)
        if (input.contains(QString::fromStdString(field.name)) && field.type != varnel::FieldType::Text
            && std::memcmp(block.data() + field.offset, again.data() + field.offset, field.size) != 0)
            abort();
    return 0;
}
