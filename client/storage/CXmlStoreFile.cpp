/*
 * Carries XML documents between disk and memory and converts their numeric attributes. Load passes
 * the bytes through CDataFile's size-limited read before parsing them, and Save prints the whole
 * document to memory before handing it to CDataFile. The integer readers share one 64-bit parse
 * and differ in the width they cut it to. No state is kept between calls.
 */
#include "storage/CXmlStoreFile.h"

#include "base/util/CWriteLogThread.h"

#include "base/settings/CDataFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

namespace {

// atoi's reading rules without its undefined behaviour on overflow: the value is
// taken as a 64-bit number and the caller keeps the low bits of its field's width.
int64_t ParseLikeAtoi(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int64_t>(value);
}

} // namespace

bool CXmlStoreFile::Load(const char* path, tinyxml2::XMLDocument& doc)
{
    if (path == nullptr) {
        return false;
    }
    const QString name = QFile::decodeName(path);
    QByteArray text;
    const CDataFile::eRead read = CDataFile::Read(name, kMaxFileBytes, text);
    if (read == CDataFile::ReadMissing) {
        return false; // not saved yet: nothing to report
    }
    if (read != CDataFile::ReadOk) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the file name stays
        // plain text.
        CWriteLogThread::Log(
            QStringLiteral("XML file %1 not loaded: %2").arg(name, CDataFile::ReadError(read, kMaxFileBytes)));
        return false;
    }
    if (doc.Parse(text.constData(), static_cast<size_t>(text.size())) != tinyxml2::XML_SUCCESS) {
        CWriteLogThread::Log(QStringLiteral("XML file %1 not loaded: %2 at line %3")
                                 .arg(name, QString::fromUtf8(doc.ErrorName()))
                                 .arg(doc.ErrorLineNum()));
        return false;
    }
    return true;
}

bool CXmlStoreFile::Save(const char* path, const tinyxml2::XMLDocument& doc)
{
    // An empty path is refused here as well as null, so callers that test for null alone get a
    // failed save.
    if (path == nullptr || *path == '\0') {
        return false;
    }
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);

    // CStrSize counts the terminator: a 10-character document reports 11 and 10 bytes are written.
    const qsizetype size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0; // without the NUL
    return CDataFile::Write(QFile::decodeName(path), QByteArray(printer.CStr(), size));
}

void CXmlStoreFile::AddDeclaration(tinyxml2::XMLDocument& doc)
{
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
}

bool CXmlStoreFile::ReadInt(const tinyxml2::XMLElement* element, const char* name, int32_t& out)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text == nullptr) {
        return false;
    }
    // The cut to 32 bits brings back negative values stored by SetUnsignedAttribute: -1 is written
    // as 4294967295 and read here as -1.
    out = static_cast<int32_t>(static_cast<uint32_t>(ParseLikeAtoi(text)));
    return true;
}

bool CXmlStoreFile::ReadUnsigned(const tinyxml2::XMLElement* element, const char* name, uint32_t& out)
{
    // A null element counts as a missing attribute, so the result of a child lookup can be passed
    // straight in.
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text == nullptr) {
        return false;
    }
    out = static_cast<uint32_t>(ParseLikeAtoi(text));
    return true;
}

bool CXmlStoreFile::ReadShort(const tinyxml2::XMLElement* element, const char* name, int16_t& out)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (text == nullptr) {
        return false;
    }
    // Keeps the low 16 bits: "65535" gives -1 and "70000" gives 4464.
    out = static_cast<int16_t>(static_cast<uint16_t>(ParseLikeAtoi(text)));
    return true;
}

int32_t CXmlStoreFile::IntOrZero(const tinyxml2::XMLElement* element, const char* name)
{
    // ReadInt leaves its output alone when the attribute is missing, so this start value is the
    // result then and its return value isn't needed.
    int32_t value = 0;
    ReadInt(element, name, value);
    return value;
}

void CXmlStoreFile::SetUnsignedAttribute(tinyxml2::XMLElement* element, const char* name, uint32_t value)
{
    element->SetAttribute(name, static_cast<unsigned>(value));
}
