// The "Media" tab of Encode Config: main and extra stream encoding of one channel (block 39).
// What the extra stream may use is recomputed from the device's capacity after a change of
// the main resolution; the bit-rate lists come from the configuration library, asked after
// every edit that bears on them. Each such edit goes into the block before its question, so
// the question describes the screen; a save writes the other fields only where the operator
// changed their widget.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QByteArray>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

class CEncodeMediaConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CEncodeMediaConfig(QWidget* parent = nullptr);
    ~CEncodeMediaConfig() override;

    // The channel record shown (-1 while the bound channel has none).
    int currentChannel() const { return m_channel; }
    // Fills a bit-rate combo from an answer; null arguments change nothing.
    static void fillBitRateList(QComboBox* combo, const int32_t* values, int reference);

signals:
    void getCodeStearmValue(char* pConfig, int nChannel, int nStream, int* pBuffer);
    void getCodeStreamValueByFrameChanged(char* pConfig, int nChannel, char* pFormat, int nStream, int* pBuffer);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onUpdateQualifiedRate(int nStream, char* pData);
    void onUpdateEncodeBitRateValue(int nStream, char* pData, int nResult);
    void onChangeCurrentIndexCompressionMain(int index);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Stream {
        QComboBox* compression = nullptr;
        QComboBox* resolution = nullptr;
        QComboBox* quality = nullptr;
        QComboBox* fps = nullptr;
        QComboBox* control = nullptr;
        QComboBox* bitRate = nullptr;
        QComboBox* gop = nullptr;
        QCheckBox* video = nullptr;
        QCheckBox* audio = nullptr;
    };
    int streamAt(int stream) const;
    int offeredRow(int list, int position) const;
    void setExtraStreamEnabled(bool on);
    void applyControlRule(const Stream& s);
    void ask(int stream);
    void askFrameChanged(int stream);
    void editStream(int stream, int field, int value);
    void refreshExtraStream();
    void rememberBitRate(int stream);

    std::array<Stream, 2> m_streams;
    QComboBox* m_profile = nullptr;
    QLabel* m_profileLabel = nullptr;
    int m_channel = 0;
    // The stream described to the library by the last frame-rate question.
    QByteArray m_frameFormat;
    // The extra-stream rows as the device offered them at the load: the page narrows the
    // block's list to what the capacity left allows, but the device's own list goes back.
    QByteArray m_deviceExtraOffers;
    uint32_t m_deviceExtraMask = 0;
    bool m_loaded = false;
    bool m_profileShown = false;
    bool m_extraRefreshPending = false;
    bool m_reselecting = false;
    // Answers still to come to the page's own re-selection of the extra resolution and frame
    // rate it had (after a main-stream change): they keep the extra stream's bit rate instead of
    // taking the library's proposal.
    int m_keepExtraBitRate = 0;
    bool m_reselectingRate = false;
    std::array<int32_t, 32> m_extraQuestion{};
    std::array<bool, 2> m_bitRateRemembered{};
    CFieldGuard m_guard;
};
