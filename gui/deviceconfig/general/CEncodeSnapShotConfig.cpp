/*
 * Offers a device's snapshot resolution, quality and interval as three lists and puts the
 * operator's choices back into block 41. An accepted reply rebuilds the lists from the block,
 * selects the stored values and records the selected rows in the guard. A save compares the rows
 * with that record and writes the item data of the rows that moved. Item data holds the device's
 * own codes, so rows may be left out or reordered without changing what is stored.
 */
#include "CEncodeSnapShotConfig.h"

#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

using namespace gen::encode;

namespace {

// Rows 0 to 4 come from the table of the video standard and 5 to 18 from kCommon (5 + 14 = 19).
// The row number is also the stored value and the bit number in the mask.
constexpr int kSnapRows = 19;
constexpr int kSnapResolution = kChannels + 4, kSnapQuality = kChannels + 12, kSnapInterval = kChannels + 16;

struct SnapRow {
    const char* name;
    uint32_t pixels;
};
// Both standards keep the same row order, so stored value 3 means CIF in either table and differs
// just in its pixel count.
const SnapRow kPal[5] = {{"D1(704x576)", 405504},
                         {"HD1(704x288)", 202752},
                         {"BCIF(352x576)", 202752},
                         {"CIF(352x288)", 101376},
                         {"QCIF(176x144)", 25344}};
const SnapRow kNtsc[5] = {{"D1(704x480)", 337920},
                          {"HD1(704x240)", 168960},
                          {"BCIF(352x480)", 168960},
                          {"CIF(352x240)", 84480},
                          {"QCIF(176x120)", 21120}};
// Not sorted by size, which is why the list is filtered by pixels and not by row number.
const SnapRow kCommon[14] = {{"VGA(640x480)", 307200},      {"QVGA(320x240)", 76800},      {"SVCD(480x480)", 230400},
                             {"QQVGA(160x128)", 20480},     {"ND1(240*192)", 46080},       {"960H(928*576)", 533376},
                             {"720P(1280*720)", 921600},    {"1.3M(1280*960)", 1228800},   {"UXGA(1600*1200)", 1920000},
                             {"1080P(1920*1080)", 2073600}, {"WUXGA(1920*1200)", 2304000}, {"2.5M(480x480)", 2635776},
                             {"3M(160x128)", 3145728},      {"5M(2592*1944)", 5271552}};

} // namespace

CEncodeSnapShotConfig::CEncodeSnapShotConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CEncodeSnapShotConfig"));
    setWindowTitle(QStringLiteral("CEncodeSnapShotConfig"));
    setConfigBuffer<char>(41, nullptr, kSize);
    auto* grid = new QGridLayout(this);
    // The object names given here double as the guard's keys, so they must stay distinct.
    const auto row = [this, grid](int r, const QString& caption, const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(180);
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(box, r, 1);
        return box;
    };
    m_resolution = row(0, tr("Resolution"), "comboBoxResolution");
    m_quality = row(1, tr("Quality"), "comboBoxQuality");
    m_interval = row(2, tr("Snap Interval"), "comboBoxInterval");
    grid->addWidget(new QLabel(tr("S"), this), 2, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

void CEncodeSnapShotConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    m_guard.clear();
    const SnapRow* first = fields.int32(kVideoStandard) == 0 ? kPal : kNtsc;
    // Expects n from 0 to 18; row 7, for instance, is kCommon[2], SVCD.
    const auto rowAt = [first](int n) { return n < 5 ? first[n] : kCommon[n - 5]; };
    uint32_t mask = fields.uint32(kSnapMask);
    if (mask == 0)
        mask = fields.uint32(kSnapMaskFallback);
    const int current = fields.int32(kSnapResolution);
    // A resolution off the table bounds nothing: every offered row is listed, none chosen.
    const bool known = current >= 0 && current < kSnapRows;
    m_resolution->clear();
    // Testing known first keeps rowAt(current) inside the tables. With PAL and current 3 (101376
    // pixels), QVGA (76800) is listed if bit 6 is set, while BCIF (202752) is left out.
    for (int n = 0; n < kSnapRows; ++n)
        if ((!known || rowAt(n).pixels <= rowAt(current).pixels) && (mask >> n & 1u))
            m_resolution->addItem(tr(rowAt(n).name), n);
    const int at = m_resolution->findData(current);
    m_resolution->setCurrentIndex(at >= 0 ? at : known && m_resolution->count() > 0 ? 0 : -1);

    m_quality->clear();
    const char* const qualities[] = {QT_TR_NOOP("Worst"), QT_TR_NOOP("Worse"),  QT_TR_NOOP("General"),
                                     QT_TR_NOOP("Good"),  QT_TR_NOOP("Better"), QT_TR_NOOP("Best")};
    for (int q = 0; q < 6; ++q)
        m_quality->addItem(tr(qualities[q]), q + 1);
    // An unknown stored quality leaves the first row showing, and the block keeps its value unless
    // the operator picks another row.
    const int quality = m_quality->findData(fields.int32(kSnapQuality));
    if (quality >= 0)
        m_quality->setCurrentIndex(quality);

    m_interval->clear();
    // Negative data is seconds between pictures, positive data is pictures per second: 0.5 s is
    // stored as 2, and 5 s as -5.
    if (CDeviceConfigPanel::s_deviceType == cfg::DeviceIpCamera) {
        for (int seconds = 5; seconds <= 120; ++seconds)
            m_interval->addItem(QString::number(seconds), -seconds);
        for (int seconds = 300; seconds <= 3600; seconds += 300)
            m_interval->addItem(QString::number(seconds), -seconds);
    } else {
        m_interval->addItem(QStringLiteral("0.5"), 2);
        m_interval->addItem(QStringLiteral("1"), 1);
        for (int seconds = 2; seconds <= 5; ++seconds)
            m_interval->addItem(QString::number(seconds), -seconds);
    }
    const int interval = m_interval->findData(fields.int32(kSnapInterval));
    m_interval->setCurrentIndex(interval >= 0 ? interval : 0);
    // Remembered after the fallbacks above, so a row selected by default does not count as an
    // edit.
    for (QComboBox* box : {m_resolution, m_quality, m_interval})
        m_guard.remember(box->objectName(), box->currentIndex());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CEncodeSnapShotConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    const std::pair<QComboBox*, int> boxes[] = {{m_resolution, kSnapResolution},
                                                {m_quality, kSnapQuality},
                                                {m_interval, kSnapInterval}};
    // Without a selected row the data would convert to 0, which is a real resolution code, so
    // index -1 is skipped.
    for (const auto& [box, at] : boxes)
        if (box->currentIndex() >= 0 && m_guard.changed(box->objectName(), box->currentIndex()))
            fields.setInt32(at, box->currentData().toInt());
    CConfigPageBase::onSaveConfig();
}
