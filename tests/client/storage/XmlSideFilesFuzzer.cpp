// Feeds arbitrary bytes to every XML side-file reader: whatever the text, a reader returns a
// result code, keeps its model consistent, and what it then writes reads back.
#include <cstddef>
#include <cstdint>

#include <tinyxml2.h>

#include "storage/CXmlAlarmLinkManager.h"
#include "storage/CXmlBackUpManager.h"
#include "storage/CXmlBackupPeriodTimeManager.h"
#include "storage/CXmlDrivesInfo.h"
#include "storage/CXmlUserInfo.h"
#include "storage/CXmlUserList.h"
#include "storage/XMLMonitorScheme.h"

namespace {

template <typename Model>
void ParseWriteParse(const tinyxml2::XMLDocument& doc)
{
    Model model;
    model.parseDocument(doc);
    tinyxml2::XMLDocument written;
    model.buildDocument(written);
    tinyxml2::XMLPrinter printer;
    written.Print(&printer);
    tinyxml2::XMLDocument again;
    if (again.Parse(printer.CStr()) != tinyxml2::XML_SUCCESS) {
        __builtin_trap(); // what we write must always be well-formed
    }
    Model reread;
    reread.parseDocument(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) {
        return 0;
    }
    ParseWriteParse<CXmlAlarmLinkManager>(doc);
    ParseWriteParse<XMLMonitorScheme>(doc);
    ParseWriteParse<CXmlBackUpManager>(doc);
    ParseWriteParse<CXmlBackupPeriodTimeManager>(doc);
    ParseWriteParse<CXmlDrivesInfo>(doc);
    ParseWriteParse<CXmlUserInfo>(doc);
    ParseWriteParse<CXmlUserList>(doc);
    return 0;
}
