// The field tables of Varnel's structures and the conversion between a structure and the
// device's JSON object. Shared by the configuration library and the device simulator, so
// both sides agree on every name, place, type and range.
//
// An object names fields by their table name; a field missing from an object leaves the
// structure's bytes as they were, and keys the table does not know are carried, never
// read. Texts are UTF-8, cut at a character boundary and always terminated in their
// field; addresses are dotted IPv4 texts; byte areas are base64 without trailing zeros.
#pragma once

#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

enum class FieldType { U8, I32, U32, Text, Ipv4, Bytes };

struct Field {
    std::string name;
    uint32_t offset = 0;
    FieldType type = FieldType::I32;
    uint32_t size = 4; // bytes the field takes in the structure
    int64_t min = 0;   // numbers only
    int64_t max = 0;
    int64_t defaultValue = 0;
    std::string defaultText; // texts and addresses
};

struct Schema {
    std::string name;  // the structure's name
    int command = 0;   // the device command that carries its object
    uint32_t size = 0; // bytes of the structure
    bool perChannel = false;
    std::vector<Field> fields;

    const Field* Find(const std::string& fieldName) const;
};

// The table of the structure carried by `command`, or null.
const Schema* SchemaForCommand(int command);
// Every table, in command order.
const std::vector<const Schema*>& AllSchemas();

// The commands whose objects restoring a category of defaults resets, by the category's place
// in RESUME_DEFAULT_INFO::restore (0 general, 1 encode, 2 record, 3 network services,
// 4 network, 5 alarm, 6 common, 7 user manager, 8 display, 9 camera); empty outside 0 to 9.
const std::vector<int>& RestoreCommands(int category);

// The object a device starts with: every field at its default.
QJsonObject DefaultObject(const Schema& schema);
// The object of a structure of schema.size bytes (every field).
QJsonObject ToObject(const Schema& schema, const void* block);
// Reads the object's known fields into a structure of schema.size bytes. A field of the
// wrong JSON type or out of its range fails the whole call with -1 and leaves the
// structure unchanged; 0 on success.
int FromObject(const Schema& schema, const QJsonObject& object, void* block);
// 0 when every field of the structure lies in its range, else -1.
int CheckBlock(const Schema& schema, const void* block);
// 0 when every known key of the object has the right type and lies in range, else -1.
int CheckObject(const Schema& schema, const QJsonObject& object);
// Writes every field of the structure into `object`, keeping its other keys.
void Overlay(const Schema& schema, const void* block, QJsonObject& object);

// Copies `text` into a field of `size` bytes, cut at a UTF-8 character boundary, always
// terminated (size 0 writes nothing).
void CopyUtf8(const std::string& text, char* field, std::size_t size);

} // namespace varnel
