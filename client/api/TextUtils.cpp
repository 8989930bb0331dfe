#include "api/TextUtils.h"

#include <QByteArray>

namespace {

bool IsContinuationByte(unsigned char byte)
{
    return (byte & 0xC0u) == 0x80u;
}

} // namespace

int CopyTextBounded(const char* text, std::size_t length, char* out, int size)
{
    if (!out || size <= 0)
        return -1;
    if (!text)
        length = 0;
    if (const void* zero = length ? std::memchr(text, 0, length) : nullptr)
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);

    std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t count = length;
    if (count > room) {
        count = room;
        // Step back over at most three continuation bytes so the cut falls before a lead byte;
        // text that is not valid UTF-8 is simply cut at the field size.
        std::size_t back = count;
        for (int steps = 0; back > 0 && steps < 4 && IsContinuationByte(static_cast<unsigned char>(text[back])); ++steps)
            --back;
        if (!IsContinuationByte(static_cast<unsigned char>(text[back])))
            count = back;
    }
    if (count)
        std::memcpy(out, text, count);
    out[count] = '\0';
    return static_cast<int>(count);
}

int CopyTextBounded(const char* text, char* out, int size)
{
    if (!text)
        return CopyTextBounded(nullptr, 0, out, size);
    // Never look further than the destination needs: the source may be an unterminated field.
    std::size_t limit = size > 0 ? static_cast<std::size_t>(size) : 0;
    return CopyTextBounded(text, strnlen(text, limit), out, size);
}

int CopyTextBounded(const std::string& text, char* out, int size)
{
    return CopyTextBounded(text.data(), text.size(), out, size);
}

int CopyTextBounded(const QString& text, char* out, int size)
{
    const QByteArray utf8 = text.toUtf8();
    return CopyTextBounded(utf8.constData(), static_cast<std::size_t>(utf8.size()), out, size);
}
