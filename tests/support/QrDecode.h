// Reads a QR symbol back with zbar, an independent decoder, as raw bytes. Tests that include
// this link zbar themselves.
#pragma once

#include <QByteArray>
#include <QImage>

#include <zbar.h>

#include <memory>

namespace qrtest {

// The decoded bytes, or "<none>" when zbar finds no QR symbol.
inline QByteArray decode(const QImage& source)
{
    // zbar.h declares its C interface inside namespace zbar when read by a C++ compiler.
    using namespace zbar;
    const QImage picture = source.convertToFormat(QImage::Format_Grayscale8);
    std::unique_ptr<zbar_image_scanner_t, void (*)(zbar_image_scanner_t*)> scanner(zbar_image_scanner_create(),
                                                                                   zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);

    QByteArray pixels;
    for (int y = 0; y < picture.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width());
    std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> image(zbar_image_create(), zbar_image_destroy);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()));
    zbar_image_set_data(image.get(), pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    if (zbar_scan_image(scanner.get(), image.get()) <= 0)
        return "<none>";
    const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get());
    if (!symbol || zbar_symbol_get_type(symbol) != ZBAR_QRCODE)
        return "<none>";
    return QByteArray(zbar_symbol_get_data(symbol), static_cast<int>(zbar_symbol_get_data_length(symbol)));
}

} // namespace qrtest
