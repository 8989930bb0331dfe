/*
 * Fills read-only labels with what a device says about itself, drawn from block 1 and from the
 * device record kept by the config logic. The constructor builds every row once and sorts the rows
 * into UUID, standard and shared ones. On an accepted reply onUpdateConfig looks up the record,
 * and showVersion switches the layout by login type, then sets the labels by object name. In the
 * UUID layout it also has drawQrImage render the identifier, and hides the QR label if that yields
 * nothing.
 */
#include "CSystemVersion.h"

#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/CQrEncoder.h"

#include "PelkClient.h"

#include <QDate>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

using namespace gen::version;

namespace {

// Side of the QR label in pixels; the drawn symbol is scaled to it whatever its module count.
constexpr int kQrSide = 115;

} // namespace

CSystemVersion::CSystemVersion(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CSystemVersion"));
    setWindowTitle(QStringLiteral("CSystemVersion"));
    setConfigBuffer<char>(1, nullptr, kSize);
    auto* outer = new QGridLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid, 0, 0);
    // The two flags decide where a row goes: one flag puts it in that layout's list, both keep it
    // visible throughout, and neither hides it for good. The names are the keys showVersion uses
    // to find the labels.
    const struct {
        const char* caption;
        const char* name;
        bool uuid;     // shown in the UUID layout
        bool standard; // shown in the standard layout
    } rows[] = {
        {QT_TR_NOOP("Firmware Version"), "labelFirmwareVersion_2", true, false},
        {QT_TR_NOOP("Version"), "labelVersionInfo", true, true},
        {QT_TR_NOOP("Device Name"), "labelDeviceName_2", true, false},
        {QT_TR_NOOP("Model"), "labelModel_2", true, false},
        {QT_TR_NOOP("UUID"), "labelUUID_2", true, false},
        {QT_TR_NOOP("Version"), "labelTUTKVersion_2", true, false},
        {QT_TR_NOOP("Cloud ID"), "labelCloudID", false, true},
        {QT_TR_NOOP("Build Time"), "labelBuilTimeInfo", false, true},
        {QT_TR_NOOP("Run Status"), "labelRunStatusInfo", false, true},
        {QT_TR_NOOP("Record Channels"), "labelRecordChansInfo", false, true},
        {QT_TR_NOOP("Expansion Channels"), "labelExChansInfo", false, false},
        {QT_TR_NOOP("Alarm In Channels"), "labelAlarmInChannels", false, true},
        {QT_TR_NOOP("Alarm Out Channels"), "labelAlarmOutChannels", false, true},
        {QT_TR_NOOP("Nat Status"), "labelNatStatus", true, true},
    };
    int r = 0;
    for (const auto& row : rows) {
        auto* caption = new QLabel(tr(row.caption), this);
        QLabel* shown = value(row.name);
        grid->addWidget(caption, r, 0);
        grid->addWidget(shown, r, 1);
        // Tied to the table's order: the second row must stay the shared Version row, because
        // switchLayout rewords its caption through m_versionCaption.
        if (r == 1) {
            m_versionCaption = caption;
            auto* update = new QToolButton(this);
            update->setObjectName(QStringLiteral("BtnUpdate"));
            auto* progress = new QLabel(QStringLiteral("100%"), this);
            grid->addWidget(update, r, 2);
            grid->addWidget(progress, r, 3);
            update->hide();
            progress->hide();
        } else if (row.uuid && !row.standard) {
            m_uuidRows << caption << shown;
        } else if (row.standard && !row.uuid) {
            m_standardRows << caption << shown;
        } else if (!row.uuid && !row.standard) {
            caption->hide();
            shown->hide();
        }
        ++r;
    }
    // Starting text, replaced when a device in the UUID layout reports its build facts.
    findChild<QLabel*>(QStringLiteral("labelTUTKVersion_2"))->setText(QStringLiteral("V1.0.0.0"));
    grid->setColumnStretch(1, 1);
    auto* side = new QVBoxLayout;
    side->addStretch();
    m_qr = value("labelSnQRCode");
    m_qr->setFixedSize(kQrSide, kQrSide);
    side->addWidget(m_qr);
    side->addStretch();
    outer->addLayout(side, 0, 1);
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("CommonToolButton"));
    ok->setText(tr("OK"));
    ok->setMinimumSize(80, 35);
    outer->addWidget(ok, 1, 1, Qt::AlignRight);
    connect(ok, &QToolButton::clicked, this, &CSystemVersion::returnToMainPanel);
    // Has to follow the creation of m_qr and m_versionCaption, both of which it dereferences.
    switchLayout(0);
}

// Defined here because the header only forward-declares CQrEncoder, and unique_ptr needs the
// complete type to delete it.
CSystemVersion::~CSystemVersion() = default;

// Creates a new label on each call rather than looking one up, so a name may be used only once.
QLabel* CSystemVersion::value(const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Reads the hex digits as decimal: 0x01020304 becomes "1020304", is padded to "01020304" and gives
// V1.2.3.4. A byte 0x12 therefore shows as 12, not 18.
QString CSystemVersion::versionNumberText(quint32 number)
{
    const QString hex = QString::number(number, 16);
    // Missing leading digits read as 0; a group with a letter in it reads as 0 too.
    const QString digits = hex.rightJustified(8, QLatin1Char('0'));
    const auto group = [&digits](int at) {
        bool ok = false;
        const int v = digits.mid(at, 2).toInt(&ok, 10);
        return ok ? v : 0;
    };
    return QStringLiteral("V%1.%2.%3.%4").arg(group(0)).arg(group(2)).arg(group(4)).arg(group(6));
}

void CSystemVersion::switchLayout(int loginType)
{
    // Login type 4 selects the UUID layout; every other value, the constructor's 0 included, gets
    // the standard one.
    const bool uuid = loginType == 4;
    for (QWidget* widget : m_uuidRows)
        widget->setVisible(uuid);
    for (QWidget* widget : m_standardRows)
        widget->setVisible(!uuid);
    m_qr->setVisible(uuid);
    m_versionCaption->setText(uuid ? tr("Hardware Version") : tr("Version"));
}

void CSystemVersion::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    Pelk_DeviceInfo info;
    IDeviceConfigLogic* library = logic();
    // Without a logic object or a positive answer, the record is reset, so nothing a failed call
    // may have written reaches the page.
    if (!library || library->getDeviceInfo(static_cast<int>(lDeviceID), &info) <= 0)
        info = Pelk_DeviceInfo();
    showVersion(info);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CSystemVersion::showVersion(const Pelk_DeviceInfo& info)
{
    // Goes first because it makes the QR label visible in the UUID layout; the code below may then
    // hide it again.
    switchLayout(info.LoginType);
    const CBlockFields fields(block(), blockSize());
    // The result of findChild is used directly, so each name must match one given to value() in
    // the constructor.
    const auto set = [this](const char* name, const QString& text) {
        findChild<QLabel*>(QString::fromLatin1(name))->setText(text);
    };
    set("labelVersionInfo", fields.text(kVersionText, kVersionTextWidth));
    if (info.LoginType == 4) {
        if (fields.int32(kBuildFacts) >= 1) {
            const QString model = fields.text(kModel, kModelWidth);
            // A model "X" built on 5 March 2020 gives the firmware text "X_20200305".
            const QDate built(fields.int32(kBuildYear), fields.int32(kBuildMonth), fields.int32(kBuildDay));
            set("labelFirmwareVersion_2",
                QStringLiteral("%1_%2").arg(model, built.toString(QStringLiteral("yyyyMMdd"))));
            // The number is the record's analog and digital channels together: model "X" with 16
            // and 4 becomes "XB-20".
            const QString name = QStringLiteral("%1B-%2").arg(model).arg(info.AnalogChan + info.DigitalChan);
            set("labelDeviceName_2", name);
            set("labelModel_2", name);
            set("labelTUTKVersion_2", versionNumberText(fields.uint32(kVersionNumber)));
        } else {
            // Clears what an earlier device may have left in these labels.
            for (const char* name : {"labelFirmwareVersion_2", "labelDeviceName_2", "labelModel_2"})
                set(name, QString());
        }
        const QByteArray uuid =
            fields.int32(kUuidPresent) >= 1 ? fields.text(kUuid, kUuidWidth).toUtf8() : QByteArray();
        set("labelUUID_2", QString::fromUtf8(uuid));
        // drawQrImage leaves the label alone on failure, so it is hidden here; otherwise the
        // previous device's code could stay beside a new UUID.
        if (uuid.isEmpty() || !drawQrImage(uuid))
            m_qr->hide();
    } else {
        // An invalid date or time leaves the build time empty. Below, the run status is divided by
        // 60 and cut to a whole number, so 125 shows as 2, and the channel counts are widened
        // before adding so that the sum cannot overflow.
        const QDateTime built(QDate(fields.int32(kBuildYear), fields.int32(kBuildMonth), fields.int32(kBuildDay)),
                              QTime(fields.int32(kBuildHour), fields.int32(kBuildMinute), fields.int32(kBuildSecond)));
        set("labelBuilTimeInfo", built.isValid() ? built.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
        set("labelRunStatusInfo", QString::number(fields.int32(kRunStatus) / 60));
        set("labelRecordChansInfo",
            QString::number(static_cast<qint64>(fields.int32(kChannels1)) + fields.int32(kChannels2)));
        set("labelAlarmInChannels", QString::number(fields.int32(kAlarmIn)));
        set("labelAlarmOutChannels", QString::number(fields.int32(kAlarmOut)));
        set("labelExChansInfo", QStringLiteral("0"));
        // The block's own cloud ID counts only when the extra text is filled and the flag is set;
        // otherwise the panel's shared ID is shown.
        const bool own = !fields.text(kExtraText, kExtraTextWidth).isEmpty() && fields.flag(kCloudIdFlag);
        set("labelCloudID",
            own ? fields.text(kCloudId, kCloudIdWidth) : QString::fromUtf8(CDeviceConfigPanel::s_cloudId));
    }
    static const char* const kNat[] = {QT_TR_NOOP("Disabled"), QT_TR_NOOP("Detecting DNS"), QT_TR_NOOP("Connecting"),
                                       QT_TR_NOOP("Connected")};
    // Indexes kNat, so it is range-checked first; an unknown state leaves nothing after the slash.
    const int nat = fields.int32(kNatState);
    set("labelNatStatus",
        QStringLiteral("%1/%2").arg(fields.text(kNatText, kNatTextWidth),
                                    nat >= 0 && nat < 4 ? tr(kNat[nat]) : QString()));
}

bool CSystemVersion::drawQrImage(const QByteArray& text)
{
    // Created on first use and kept for later drawings, so devices without a UUID never need one.
    if (!m_encoder)
        m_encoder = std::make_unique<CQrEncoder>();
    // A failed encoding drops the old image too, so qrImage() does not return the code of an
    // earlier text.
    if (!m_encoder->encodeData(CQrEncoder::LevelM, 0, true, -1, text.constData(), 0)) {
        m_qrImage = QImage();
        return false;
    }
    const int n = m_encoder->symbolSize();
    m_symbolSize = n;
    // Five pixels a module plus a white border of 5 at the left and top and 6 at the right and
    // bottom: 21 modules give 116 pixels, with the symbol on 5 to 109.
    const int side = 5 * n + 11;
    m_qrImage = QImage(); // it wraps the buffer about to be refilled
    // The buffer follows the symbol: a long UUID needs more than a fixed buffer would hold.
    m_pixels.assign(static_cast<std::size_t>(side) * side * 3, 255);
    for (int y = 5; y < 5 * n + 5; ++y) {
        unsigned char* line = m_pixels.data() + static_cast<std::size_t>(y) * side * 3;
        for (int x = 5; x < 5 * n + 5; ++x) {
            // Maps a pixel back to its module: x from 5 to 9 is module 0, and for 21 modules x =
            // 109 is module 20. The buffer starts out white, so only dark modules are painted.
            if (m_encoder->isDark(x / 5 - 1, y / 5 - 1)) {
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = 0;
            }
        }
    }
    // Rows are packed at side * 3 bytes, as the loop wrote them. The image does not copy the
    // pixels, so m_pixels must not be resized while it is in use.
    m_qrImage = QImage(m_pixels.data(), side, side, side * 3, QImage::Format_RGB888);
    if (m_qrImage.isNull())
        return false;
    m_qr->setFixedSize(kQrSide, kQrSide);
    // Fast scaling picks existing pixels instead of blending them, which keeps the modules pure
    // black and white. The pixmap holds its own copy and does not depend on m_pixels.
    m_qr->setPixmap(
        QPixmap::fromImage(m_qrImage.scaled(kQrSide, kQrSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    // Brings the label back if an earlier device without a usable UUID had hidden it.
    m_qr->show();
    return true;
}
