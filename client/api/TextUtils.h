// Text helpers shared by the whole client library.
//
// CopyTextBounded is the one way text goes into a fixed-size character field: it writes UTF-8,
// never splits a character, and always leaves a terminator inside the field. Use it instead of
// strcpy/strncpy/memcpy for every text field of a record.
#ifndef PELK_TEXT_UTILS_H
#define PELK_TEXT_UTILS_H

#include <QString>

#include <cstddef>
#include <cstring>
#include <string>

// Copies `text` (UTF-8) into `out` of `size` bytes. When it does not fit, it is cut at the last
// character boundary that leaves room for the terminator. Copying stops at an embedded zero.
// Returns the number of bytes written before the terminator, or -1 (nothing written) when `out`
// is null or `size` is not positive. A null `text` writes an empty text.
int CopyTextBounded(const char* text, std::size_t length, char* out, int size);
int CopyTextBounded(const char* text, char* out, int size);
int CopyTextBounded(const std::string& text, char* out, int size);
int CopyTextBounded(const QString& text, char* out, int size);

// The same for a character array destination, whose size the compiler knows.
template <typename Text, std::size_t N>
int CopyTextBounded(const Text& text, char (&out)[N])
{
    static_assert(N > 0 && N <= 0x7fffffff, "field size");
    return CopyTextBounded(text, out, static_cast<int>(N));
}

// Length of the text in a fixed field, bounded by the field: a field filled by an older writer
// without terminator is still read safely.
template <std::size_t N>
std::size_t FieldLength(const char (&field)[N])
{
    const void* zero = std::memchr(field, 0, N);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : N;
}

// The text of a fixed field as a QString (UTF-8), bounded by the field.
template <std::size_t N>
QString FieldText(const char (&field)[N])
{
    return QString::fromUtf8(field, static_cast<qsizetype>(FieldLength(field)));
}

// The text of a fixed field as a standard string, bounded by the field.
template <std::size_t N>
std::string FieldString(const char (&field)[N])
{
    return std::string(field, FieldLength(field));
}

#endif // PELK_TEXT_UTILS_H
