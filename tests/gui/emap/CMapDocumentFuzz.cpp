// The map document on arbitrary bytes: parsing, the walk every reader does over maps, sub-maps
// and items, and writing it back out must never crash or read out of bounds.
#include "emap/CMapDocument.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

void Walk(tinyxml2::XMLElement* map, int depth)
{
    for (tinyxml2::XMLElement* child = map->FirstChildElement(); child; child = child->NextSiblingElement()) {
        CMapDocument::parsePos(child->Attribute("pos"));
        int device = 0;
        int channel = 0;
        CMapDocument::parseCameraId(CMapDocument::text(child, "id"), &device, &channel);
        CMapDocument::readablePicture(child->Attribute("image"));
        if (depth < 3)
            Walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No file is named, so nothing is written anywhere.
    CMapDocument document(QString(), QStringLiteral("/nonexistent/maps"));
    document.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size)));
    if (tinyxml2::XMLElement* maps = document.maps()) {
        Walk(maps, 0);
        document.findTopMap(QStringLiteral("1"));
    }
    tinyxml2::XMLPrinter printer;
    document.xml()->Print(&printer);
    return 0;
}
