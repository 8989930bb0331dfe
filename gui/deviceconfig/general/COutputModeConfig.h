// The Overlay page (configuration id 40): a channel's name, where its channel title and time
// title sit on its picture, up to four privacy masks, and the device's overlay options. The
// operator places titles and masks on a fresh still picture of the channel; their places are
// stored in 1/8192 of the picture.
//
// Only what the operator changed is written: a title or mask left where it was keeps its
// stored coordinates (a conversion back and forth would move it), a name left alone keeps its
// stored bytes and its title bitmap is not rendered again.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QRect>

class COverplayOSDWidget;
class CRegionalCoverageWidget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;

class COutputModeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    static constexpr int kBlockSize = 1376640;
    static constexpr int kChannels = 64;
    static constexpr int kNameBytes = 42;

    explicit COutputModeConfig(QWidget* parent = nullptr);

    QRect pictureRect() const;
    COverplayOSDWidget* titleLabel(int kind) const { return m_titles[kind == 0 ? 0 : 1]; }
    CRegionalCoverageWidget* mask(int k) const { return m_masks[k]; }
    // The picture the area shows (null before a capture arrived).
    QPixmap picture() const;
    // The time title's text for the device time the block carries.
    QString timeTitleText() const;

    // Pixels <-> 1/8192 of a picture side, rounded so that a stored place comes back at the
    // same pixel.
    static int toPixels(int fraction, int side);
    static int toFraction(int pixels, int side);
    // The title bitmap of a rendering: 1 for a pixel darker than 200 in red, green and blue,
    // row after row, most significant bit first, rows not padded to whole bytes.
    static QByteArray titleBitmap(const QImage& image);

signals:
    void returnToMainPanel();
    void capture();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onSliderValueChanged(int value);
    void onAddReginMask();
    void onUpdateCapturePic(QString path);
    void onReginMaskStateChanged(int state);
    void onChannelStateChanegd(int state);
    void onTimeStateChanged(int state);
    void onChannelNameChanged(const QString& text);
    void onDeviceChanged(long lDeviceID, int nChannel);
    void onChannelNameSetting();
    void onCancel();
    void onOK();
    void onApply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int recordAt() const { return 16 + 360 * m_channel; }
    COverplayOSDWidget* ensureTitle(int kind);
    void placeTitleLabel(int kind);
    void placeMaskRectangles();
    void storeTitlePosition(int kind);
    void storeMaskRectangles();
    void renderChannelTitleBitmap();
    void sizeTitle(COverplayOSDWidget* title, const QString& text);

    QLabel* m_video = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameLabel2 = nullptr;
    QToolButton* m_nameSetting = nullptr;
    QCheckBox* m_enableChannel = nullptr;
    QCheckBox* m_enableTime = nullptr;
    QLabel* m_transparencyLabel = nullptr;
    QSlider* m_transparency = nullptr;
    QLabel* m_transparencyValue = nullptr;
    QCheckBox* m_recordStatus = nullptr;
    QCheckBox* m_alarmStatus = nullptr;
    QCheckBox* m_antiShake = nullptr;
    QCheckBox* m_maskOverlay = nullptr;
    QToolButton* m_addMask = nullptr;

    COverplayOSDWidget* m_titles[2] = {nullptr, nullptr};
    CRegionalCoverageWidget* m_masks[4] = {nullptr, nullptr, nullptr, nullptr};
    QString m_lastName;   // the last name the typing rule accepted
    QString m_storedName; // the channel's stored name as the field shows it
    bool m_loadingName = false;
    int m_channel = 0;           // record and name edited
    bool m_channelValid = false; // the block has a record for the selected channel
    CFieldGuard m_guard;
};
