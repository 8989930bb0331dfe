// Text into and out of the fixed character fields of the library's records, on the GUI side:
// UTF-8, cut at a character boundary, always terminated inside the field; a field filled to
// its end without terminator is still read no further than the field. The client library keeps
// the same rule in its own helper, which is not exported.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstring>

namespace FieldText {

// Copies `text` (UTF-8) into `out`, at most `limit` bytes before the terminator and never more
// than the field holds; a character that would not fit whole is left out. Returns the bytes
// written before the terminator.
template <std::size_t N>
int copy(const QByteArray& text, char (&out)[N], std::size_t limit = N - 1)
{
    static_assert(N > 0, "field size");
    std::size_t length = static_cast<std::size_t>(text.size());
    if (length > limit)
        length = limit;
    if (length > N - 1)
        length = N - 1;
    if (length < static_cast<std::size_t>(text.size())) {
        // Step back over continuation bytes to the start of the character that was cut.
        std::size_t start = length;
        while (start > 0 && (static_cast<unsigned char>(text[static_cast<int>(start)]) & 0xC0) == 0x80)
            --start;
        length = start;
    }
    std::memcpy(out, text.constData(), length);
    out[length] = '\0';
    return static_cast<int>(length);
}

template <std::size_t N>
int copy(const QString& text, char (&out)[N], std::size_t limit = N - 1)
{
    return copy(text.toUtf8(), out, limit);
}

// The text of a field, bounded by the field.
template <std::size_t N>
QString read(const char (&field)[N])
{
    const void* zero = std::memchr(field, 0, N);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N;
    return QString::fromUtf8(field, static_cast<int>(length));
}

} // namespace FieldText
