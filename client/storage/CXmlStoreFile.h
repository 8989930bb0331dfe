#pragma once

#include <cstdint>

#include <tinyxml2.h>

// Shared plumbing of the XML side files (alarm linkage, tour schemes, backup plans,
// drives, user info): loading, crash-safe saving and the attribute forms they use.
//
// Result codes shared by every XML side file.
enum XmlStoreResult {
    XmlStoreOk = 0,
    XmlStoreNoPath = -101,
    XmlStoreFileFailed = -102,
    XmlStoreNoRoot = -201,
    XmlStoreNoAttribute = -202,
    XmlStoreNoAttributeLink = -401, // the alarm linkage and user-info files use this code
    XmlStoreNoTextAttribute = -402,
};

class CXmlStoreFile
{
public:
    // No side file comes near this; a larger one is damage or an attack, and is not read.
    static constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;

    // Loads and parses `path`. False when the file is missing, unreadable, no regular file
    // (a device, a pipe), larger than kMaxFileBytes or not well-formed; `doc` is then unusable and the caller keeps its model
    // unchanged. Every refusal but a missing file writes an error-log line naming the file.
    static bool Load(const char* path, tinyxml2::XMLDocument& doc);

    // Writes `doc` to `path` through a temporary file that replaces the old one only
    // once it is complete, so a crash or a full disk never leaves half a file. The
    // file is readable by its owner only (the side files sit in the user's data folder). A
    // link is replaced, not what it leads to; a device or a pipe is never replaced (false).
    static bool Save(const char* path, const tinyxml2::XMLDocument& doc);

    // Appends the declaration every side file starts with (version 1.0, UTF-8).
    static void AddDeclaration(tinyxml2::XMLDocument& doc);

    // Reads a numeric attribute the way the files have always been read: leading
    // blanks and a sign accepted, reading stops at the first non-digit, text without
    // digits reads as 0. False (out untouched) when the attribute is missing.
    static bool ReadInt(const tinyxml2::XMLElement* element, const char* name, int32_t& out);
    static bool ReadUnsigned(const tinyxml2::XMLElement* element, const char* name, uint32_t& out);
    static bool ReadShort(const tinyxml2::XMLElement* element, const char* name, int16_t& out);

    // Same conversion for a value that may be missing: missing reads as 0.
    static int32_t IntOrZero(const tinyxml2::XMLElement* element, const char* name);

    // Unsigned values are written as plain unsigned decimals ("%lu" of a 32-bit value).
    static void SetUnsignedAttribute(tinyxml2::XMLElement* element, const char* name, uint32_t value);
};
