// Arbitrary bytes as the picture an operator picks for a map: the file check, the format sniff
// that decides whether it is copied, and the decode that shows it. Qt's image readers are not
// instrumented, so the run leans on real pictures as seeds.
#include "emap/CMapDocument.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& PicturePath()
{
    static const std::string path = "/tmp/emap_picture_fuzz_" + std::to_string(getpid()) + ".pic";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(PicturePath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const QString path = CMapDocument::readablePicture(PicturePath().c_str());
    if (path.isEmpty())
        abort(); // a regular file just written
    QImageReader reader(path);
    if (reader.canRead()) {
        (void)reader.format();
        (void)reader.size();
        QImage image;
        if (reader.read(&image) && image.isNull())
            abort();
    }
    QImage loaded;
    (void)loaded.load(path);
    std::remove(PicturePath().c_str());
    return 0;
}
