// The "Version Info" page: what a device reports about itself (block 1), in the standard layout
// or, for a device added by UUID, the UUID layout with a QR image of the UUID. It never saves.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

#include <QImage>

#include <memory>
#include <vector>

class CQrEncoder;
struct Pelk_DeviceInfo;
class QLabel;

class CSystemVersion : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CSystemVersion(QWidget* parent = nullptr);
    ~CSystemVersion() override;

    // "V%1.%2.%3.%4" of a version number whose bytes each hold two decimal digits.
    static QString versionNumberText(quint32 number);
    // Shows the block in the layout of the device record (its LoginType and channel total).
    void showVersion(const Pelk_DeviceInfo& info);
    // Draws the QR image of `text` into the QR label; false (label left as it is) when the
    // text cannot be encoded.
    bool drawQrImage(const QByteArray& text);
    // The unscaled image of the last QR drawn (null when none): 5 pixels a module, quiet zone.
    const QImage& qrImage() const { return m_qrImage; }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;

private:
    void switchLayout(int loginType);
    QLabel* value(const char* name);

    QList<QWidget*> m_uuidRows;
    QList<QWidget*> m_standardRows;
    QLabel* m_versionCaption = nullptr;
    QLabel* m_qr = nullptr;
    std::unique_ptr<CQrEncoder> m_encoder;
    int m_symbolSize = 0;
    std::vector<unsigned char> m_pixels; // sized to the symbol drawn
    QImage m_qrImage;
};
