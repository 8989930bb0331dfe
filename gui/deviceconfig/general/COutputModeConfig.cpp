/*
 * Shows and edits the picture overlay of one channel (its name, two titles and four mask
 * rectangles) together with a few device-wide settings, all kept in block 40. An accepted reply
 * decides which widgets apply to the channel, fills them and lays the titles and masks over the
 * captured picture; a save walks the same widgets and writes back what changed. Visibility is
 * therefore part of the state: a hidden name, title or mask group is not saved. Places are stored
 * as fractions of 8192 of the picture's sides and converted to and from pixels at the edges of
 * these two paths.
 */
#include "COutputModeConfig.h"

#include "CChannelNameSet.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/PageButtons.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/FancyMessageBox.h"

#include "PelkClient.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Where things lie in the block.
constexpr int kShowAll = 6;
// Channels numbered below the first count have the full overlay; the next ones, as many as the
// second count, have a name and nothing else.
constexpr int kCount1 = 8;
constexpr int kCount2 = 12;
constexpr int kMaskAt = 0; // + 28 k
// Both title areas share the field layout of the mask areas and their 28-byte size: 224 + 28 =
// 252, and 252 + 28 = 280, where the title text starts.
constexpr int kChannelTitleAt = 224;
constexpr int kTimeTitleAt = 252;
constexpr int kTitleTextAt = 280;
constexpr int kTitleTextBytes = 80;
// Offsets inside one area. The four edges are 32-bit words, while the shown flag is a single byte.
constexpr int kAreaLeft = 8, kAreaTop = 12, kAreaRight = 16, kAreaBottom = 20, kAreaShown = 25;
// One field per channel: 64 fields of 64 bytes fill 4096 bytes and end at 27152, exactly where the
// transparency begins.
constexpr int kNamesAt = 23056;
constexpr int kNameField = 64;
constexpr int kTransparency = 27152;
constexpr int kAlarmStatus = 27158;
constexpr int kRecordStatus = 27159;
constexpr int kAntiShake = 27166;
constexpr int kBitmapWidth = 78472;
constexpr int kBitmapHeight = 78476;
constexpr int kBitmapAt = 78480;
constexpr int kBitmapEnd = 115344; // the digital-channel records follow
// Base of the clock and date-format words that timeTitleText reads.
constexpr int kGeneralAt = 1367824;

int titleAreaAt(int kind)
{
    return kind == 0 ? kChannelTitleAt : kTimeTitleAt;
}

} // namespace

COutputModeConfig::COutputModeConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CEncodeOverlayConfig"));
    setConfigBuffer<char>(40, nullptr, kBlockSize);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new QHBoxLayout;
    form->setContentsMargins(50, 50, 20, 20);
    form->setSpacing(10);
    outer->addLayout(form);

    m_video = new QLabel(tr("Video"), this);
    m_video->setObjectName(QStringLiteral("Video"));
    m_video->setFixedSize(500, 350);
    m_video->setFrameShape(QFrame::Box);
    m_video->setFrameShadow(QFrame::Raised);
    m_video->setAlignment(Qt::AlignCenter);
    form->addWidget(m_video, 0, Qt::AlignTop);

    auto* right = new QGridLayout;
    right->setSpacing(10);
    form->addLayout(right);
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto check = [this](const char* name, const QString& text) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_nameLabel = label("label", tr("Channel Name"));
    m_nameLabel->setFixedHeight(25);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("lineEditChannelName"));
    m_name->setMinimumWidth(50);
    m_name->setMaximumWidth(150);
    m_name->setFixedHeight(25);
    // This limit counts characters; onChannelNameChanged adds the limit in bytes, which multi-byte
    // text reaches sooner.
    m_name->setMaxLength(kNameBytes);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    m_nameLabel2 = label("label_2", tr("Channel Name"));
    m_nameSetting = new QToolButton(this);
    m_nameSetting->setObjectName(QStringLiteral("toolButtonChannelNameSetting"));
    m_nameSetting->setText(tr("Setting"));
    m_nameSetting->setFixedSize(75, 25);
    m_enableChannel = check("checkBoxEnableChannel", tr("Channel Display"));
    m_enableTime = check("checkBoxEnableTime", tr("Time Display"));
    m_transparencyLabel = label("label_4", tr("Transparency"));
    m_transparency = new QSlider(Qt::Horizontal, this);
    m_transparency->setObjectName(QStringLiteral("horizontalSliderTransparency"));
    m_transparency->setRange(128, 255);
    m_transparency->setMaximumWidth(150);
    m_transparencyValue = label("label_5", QStringLiteral("175"));
    m_recordStatus = check("checkBoxRecordStatus", tr("Record Status"));
    m_alarmStatus = check("checkBoxAlarmStatus", tr("Alarm Status"));
    m_antiShake = check("checkBoxAntiShake", tr("Anti Shake"));
    m_maskOverlay = check("checkBoxReginMaskOverLay", tr("Region Mask Overlay"));
    m_addMask = new QToolButton(this);
    m_addMask->setObjectName(QStringLiteral("toolButtonAddReginMask"));
    m_addMask->setText(QStringLiteral("+"));
    m_addMask->setMaximumSize(25, 25);

    int row = 0;
    right->addWidget(m_nameLabel, row, 0);
    right->addWidget(m_name, row++, 1, 1, 2);
    right->addWidget(m_nameLabel2, row, 0);
    right->addWidget(m_nameSetting, row++, 1);
    right->addWidget(m_enableChannel, row++, 0, 1, 3);
    right->addWidget(m_enableTime, row++, 0, 1, 3);
    right->addWidget(m_transparencyLabel, row, 0);
    right->addWidget(m_transparency, row, 1);
    right->addWidget(m_transparencyValue, row++, 2);
    right->addWidget(m_recordStatus, row++, 0, 1, 3);
    right->addWidget(m_alarmStatus, row++, 0, 1, 3);
    right->addWidget(m_antiShake, row++, 0, 1, 3);
    right->addWidget(m_maskOverlay, row, 0, 1, 2);
    right->addWidget(m_addMask, row++, 2);
    right->setRowStretch(row, 1);
    outer->addStretch();
    outer->addLayout(
        pagebuttons::build(this, &COutputModeConfig::onApply, &COutputModeConfig::onOK, &COutputModeConfig::onCancel));

    // These signals also fire when a load sets the widgets, so the slots must cope with changes
    // that are not the operator's. The name slot has m_loadingName for that.
    connect(m_addMask, &QToolButton::clicked, this, &COutputModeConfig::onAddReginMask);
    connect(m_maskOverlay, &QCheckBox::stateChanged, this, &COutputModeConfig::onReginMaskStateChanged);
    connect(m_enableChannel, &QCheckBox::stateChanged, this, &COutputModeConfig::onChannelStateChanegd);
    connect(m_enableTime, &QCheckBox::stateChanged, this, &COutputModeConfig::onTimeStateChanged);
    connect(m_name, &QLineEdit::textChanged, this, &COutputModeConfig::onChannelNameChanged);
    connect(m_nameSetting, &QToolButton::clicked, this, &COutputModeConfig::onChannelNameSetting);
    connect(m_transparency, &QSlider::valueChanged, this, &COutputModeConfig::onSliderValueChanged);
}

// In page coordinates. The titles and masks are children of the page, not of the label, so their
// positions must include this rectangle's offset.
QRect COutputModeConfig::pictureRect() const
{
    return m_video->geometry();
}

QPixmap COutputModeConfig::picture() const
{
    return m_video->pixmap();
}

// Rounds to the nearest pixel by adding half of 8192, in 64 bits so the product cannot overflow.
// Half of a 500-pixel side: (4096 * 500 + 4096) / 8192 = 250.
int COutputModeConfig::toPixels(int fraction, int side)
{
    return static_cast<int>((static_cast<int64_t>(fraction) * side + 4096) / 8192);
}

// The inverse of toPixels, but not an exact one: on a 500-pixel side 1000 becomes pixel 61, and 61
// comes back as 999. This is why the save leaves unmoved titles and masks alone instead of
// rewriting their places.
int COutputModeConfig::toFraction(int pixels, int side)
{
    if (side <= 0)
        return 0;
    return static_cast<int>((static_cast<int64_t>(pixels) * 8192 + side / 2) / side);
}

// Asks for a new picture each time the page is shown.
void COutputModeConfig::showEvent(QShowEvent* event)
{
    emit capture();
    CConfigPageBase::showEvent(event);
}

void COutputModeConfig::onUpdateCapturePic(QString path)
{
    QPixmap picture;
    // A picture that cannot be loaded clears the label, so an earlier picture does not stay behind
    // the overlay.
    if (!picture.load(path)) {
        m_video->clear();
        return;
    }
    // Stretched to the whole label without keeping proportions, because the fractions are applied
    // to the label's full width and height.
    m_video->setPixmap(picture.scaled(m_video->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void COutputModeConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields block(this->block(), blockSize());
    m_guard.clear();
    // A negative number stands for the device as a whole. It is mapped to record 0 for addressing,
    // while the choice of widgets below still tests the raw nChannel.
    m_channel = nChannel < 0 ? 0 : nChannel;
    // The block holds 64 channel records: a channel beyond them has nothing to show or save.
    m_channelValid = m_channel < kChannels;
    // The second count is limited to what the first leaves, so the sum never exceeds the 64
    // records: 60 and 10 become 60 and 4.
    const int n1 = std::clamp(block.int32(kCount1), 0, kChannels);
    const int n2 = std::clamp(block.int32(kCount2), 0, kChannels - n1);

    // showGroup walks exactly six entries, so both arrays must keep that length.
    QWidget* channelGroup[] = {m_nameLabel, m_name, m_enableChannel, m_enableTime, m_maskOverlay, m_addMask};
    QWidget* deviceGroup[] = {m_transparencyLabel, m_transparency, m_transparencyValue,
                              m_recordStatus,      m_alarmStatus,  m_antiShake};
    const auto showGroup = [](QWidget* const* group, bool on) {
        for (int i = 0; i < 6; ++i)
            group[i]->setVisible(on);
    };
    // The flag overrides the channel number. Otherwise, with counts 4 and 8, channel 3 gets the
    // overlay widgets, channels 4 to 11 the name alone, and channel 12 nothing; -1 gets the
    // device-wide settings.
    if (block.flag(kShowAll)) {
        showGroup(channelGroup, true);
        showGroup(deviceGroup, true);
    } else if (nChannel < 0) {
        showGroup(channelGroup, false);
        showGroup(deviceGroup, true);
    } else if (nChannel < n1) {
        showGroup(channelGroup, true);
        showGroup(deviceGroup, false);
    } else if (nChannel < n1 + n2) {
        showGroup(channelGroup, false);
        showGroup(deviceGroup, false);
        m_nameLabel->show();
        m_name->show();
    } else {
        // A channel beyond both counts has no overlay: nothing of an earlier channel stays
        // on screen to be edited and saved into this one's record.
        showGroup(channelGroup, false);
        showGroup(deviceGroup, false);
    }
    m_nameLabel2->hide();
    m_nameSetting->hide();

    if (m_channelValid) {
        const int record = recordAt();
        // Asked relative to the page, because a load may arrive while the page itself is not on
        // screen and isVisible would then be false for every widget.
        if (m_name->isVisibleTo(this)) {
            // The stored name is shown as it is, even one the typing rule would refuse.
            m_loadingName = true;
            m_name->setText(block.text(kNamesAt + kNameField * m_channel, kNameField));
            m_loadingName = false;
            // The field holds 42 characters: a longer stored name shows cut, and only a change
            // from what is shown is the operator's, so the stored bytes stay unless edited.
            m_storedName = m_name->text();
            m_lastName = m_storedName;
            if (m_titles[0])
                sizeTitle(m_titles[0], block.text(record + kTitleTextAt, kTitleTextBytes));
        }
        const struct {
            int kind;
            QCheckBox* box;
        } titles[] = {{0, m_enableChannel}, {1, m_enableTime}};
        // setChecked emits nothing when the state stays the same, so the title is placed
        // explicitly here for the new channel. For a channel without the check box, a title left
        // from an earlier one is hidden.
        for (const auto& t : titles) {
            if (t.box->isVisibleTo(this)) {
                const bool shown = block.flag(record + titleAreaAt(t.kind) + kAreaShown);
                t.box->setChecked(shown);
                m_guard.remember(t.box->objectName(), shown);
                placeTitleLabel(t.kind);
            } else if (m_titles[t.kind]) {
                m_titles[t.kind]->hide();
            }
        }
    }
    // The slider confines the value to 128..255 while the label shows the stored number. The guard
    // remembers the slider's own value, so a stored number out of range is not rewritten unless
    // the slider is moved.
    const int transparency = block.int32(kTransparency);
    m_transparency->setValue(transparency);
    m_transparencyValue->setText(QString::number(transparency));
    m_recordStatus->setChecked(block.flag(kRecordStatus));
    m_alarmStatus->setChecked(block.flag(kAlarmStatus));
    m_antiShake->setChecked(block.flag(kAntiShake));
    m_guard.remember(QStringLiteral("transparency"), m_transparency->value());
    for (QCheckBox* box : {m_recordStatus, m_alarmStatus, m_antiShake})
        m_guard.remember(box->objectName(), box->isChecked());

    // The check box has no field of its own: it is on when at least one of the four masks is
    // shown. The button is set explicitly because an unchanged check box sends no signal.
    if (m_channelValid && m_addMask->isVisibleTo(this)) {
        bool any = false;
        for (int k = 0; k < 4; ++k)
            any = any || block.flag(recordAt() + kMaskAt + 28 * k + kAreaShown);
        m_maskOverlay->setChecked(any);
        m_addMask->setEnabled(any);
        placeMaskRectangles();
    } else {
        // Masks placed for an earlier channel must not stay over this one's picture.
        for (CRegionalCoverageWidget* mask : m_masks)
            if (mask)
                mask->hide();
    }
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Creates the title on first use, hidden, and keeps it for later loads. The reference makes the
// assignment land in m_titles; the page, as parent, deletes the widget.
COverplayOSDWidget* COutputModeConfig::ensureTitle(int kind)
{
    COverplayOSDWidget*& title = m_titles[kind == 0 ? 0 : 1];
    if (!title) {
        title = new COverplayOSDWidget(this, kind);
        title->setObjectName(kind == 0 ? QStringLiteral("channelTitle") : QStringLiteral("timeTitle"));
        title->hide();
    }
    return title;
}

// Used when the text changes but the place does not; a 10-byte name makes a title of 80 by 24
// pixels. Bytes are counted in the local encoding, so a two-byte character takes 16 pixels.
void COutputModeConfig::sizeTitle(COverplayOSDWidget* title, const QString& text)
{
    // Eight pixels a byte, as the device draws its titles.
    title->resize(8 * static_cast<int>(text.toLocal8Bit().size()), 24);
    const QRect picture = pictureRect();
    title->setTextAndBounds(picture.x(), picture.y(), picture.width(), picture.height(), text);
}

// Composes the title from the block's clock words, without zero padding: 2024, 3, 5 with format 0
// and separator 1 gives "2024-3-5". The title's width therefore varies with the values.
QString COutputModeConfig::timeTitleText() const
{
    const CBlockFields block(const_cast<char*>(this->block()), blockSize());
    const auto word = [&block](int at) { return block.int32(kGeneralAt + at); };
    const int year = word(8620), month = word(8624), day = word(8628);
    const int hour = word(8636), minute = word(8640), second = word(8644);
    const int dateFormat = word(8744), separatorIndex = word(8748), timeFormat = word(8752);
    static const char* const kSeparators[] = {".", "-", "/"};
    // An index outside the table joins the date parts without a separator; an unknown date or time
    // format likewise leaves its part empty.
    const QString separator =
        separatorIndex >= 0 && separatorIndex < 3 ? QString::fromLatin1(kSeparators[separatorIndex]) : QString();
    QString date;
    const QString pattern = QStringLiteral("%1%2%3%4%5");
    if (dateFormat == 0)
        date = pattern.arg(year).arg(separator).arg(month).arg(separator).arg(day);
    else if (dateFormat == 1)
        date = pattern.arg(month).arg(separator).arg(day).arg(separator).arg(year);
    else if (dateFormat == 2)
        date = pattern.arg(day).arg(separator).arg(month).arg(separator).arg(year);
    QString time;
    // Format 0 is the 24-hour clock, format 1 the 12-hour one, where 15 becomes 3 with PM.
    if (timeFormat == 0)
        time = QStringLiteral("%1:%2:%3").arg(hour).arg(minute).arg(second);
    else if (timeFormat == 1)
        time = QStringLiteral("%1:%2:%3 %4")
                   .arg(hour <= 12 ? hour : hour - 12)
                   .arg(minute)
                   .arg(second)
                   .arg(hour > 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
    return date + QLatin1Char(' ') + time;
}

// Puts a title where the current channel's record says. The record and the check box must already
// be those of the new channel, since both are read here.
void COutputModeConfig::placeTitleLabel(int kind)
{
    COverplayOSDWidget* title = ensureTitle(kind);
    const CBlockFields block(this->block(), blockSize());
    const int area = recordAt() + titleAreaAt(kind);
    const QString text = kind == 0 ? block.text(recordAt() + kTitleTextAt, kTitleTextBytes) : timeTitleText();
    const int n = static_cast<int>(text.toLocal8Bit().size());
    title->resize(8 * n, 24);
    const QRect picture = pictureRect();
    int dx = toPixels(block.int32(area + kAreaLeft), picture.width());
    int dy = toPixels(block.int32(area + kAreaTop), picture.height());
    // Keeps the whole title inside the picture. Text wider than the picture makes the upper bound
    // negative: 70 bytes need 560 of 500 pixels and give -60. The min and max pair is defined for
    // that, while std::clamp would not be.
    dx = std::min(std::max(dx, 0), picture.width() - 8 * n);
    dy = std::min(std::max(dy, 0), picture.height() - 24);
    title->move(picture.x() + dx, picture.y() + dy);
    title->setTextAndBounds(picture.x(), picture.y(), picture.width(), picture.height(), text);
    // Comes after the move, so that the loaded place and not a drag is what storeTitlePosition
    // later asks moved() about.
    title->markPlaced();
    const bool shown = (kind == 0 ? m_enableChannel : m_enableTime)->isChecked();
    title->setVisible(shown);
    if (shown)
        title->raise();
}

// Creates the four mask widgets on the first call and reuses them afterwards. A mask the channel
// does not show stays as a hidden widget, which is the free slot onAddReginMask looks for.
void COutputModeConfig::placeMaskRectangles()
{
    const CBlockFields block(this->block(), blockSize());
    const QRect picture = pictureRect();
    for (int k = 0; k < 4; ++k) {
        CRegionalCoverageWidget*& mask = m_masks[k];
        if (!mask) {
            mask = new CRegionalCoverageWidget(picture, this);
            mask->setObjectName(QStringLiteral("mask%1").arg(k));
            mask->hide();
        }
        const int at = recordAt() + kMaskAt + 28 * k;
        if (!block.flag(at + kAreaShown)) {
            mask->hide();
            continue;
        }
        const QPoint topLeft(picture.x() + toPixels(block.int32(at + kAreaLeft), picture.width()),
                             picture.y() + toPixels(block.int32(at + kAreaTop), picture.height()));
        // The stored right and bottom edges lie one past the mask, while QRect's corners are
        // inclusive, hence the -1. A right edge of 4096 on 500 pixels is 250 and so the last
        // column is 249; the save adds the 1 back.
        const QPoint bottomRight(picture.x() + toPixels(block.int32(at + kAreaRight), picture.width()) - 1,
                                 picture.y() + toPixels(block.int32(at + kAreaBottom), picture.height()) - 1);
        mask->place(QRect(topLeft, bottomRight));
        mask->show();
        mask->raise();
    }
}

// Writes the widgets' changes into the block before the base class takes over. Without a loaded
// block there is nothing to compare with, so no field is touched.
void COutputModeConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields block(this->block(), blockSize());
    if (m_channelValid) {
        if (m_name->isVisibleTo(this) && m_name->text() != m_storedName) {
            renderChannelTitleBitmap();
            // The limit leaves room for a terminator after the longest name. The shown text then
            // becomes the new reference, so a second save does not render and write the same name
            // again.
            block.setText(kNamesAt + kNameField * m_channel, kNameBytes + 1, m_name->text());
            m_storedName = m_name->text();
        }
        const struct {
            int kind;
            QCheckBox* box;
        } titles[] = {{0, m_enableChannel}, {1, m_enableTime}};
        for (const auto& t : titles) {
            if (!t.box->isVisibleTo(this))
                continue;
            // The flag is written on a change alone, but the position is looked at each time: a
            // title can be dragged without its check box being touched.
            if (m_guard.changed(t.box->objectName(), t.box->isChecked()))
                block.setFlag(recordAt() + titleAreaAt(t.kind) + kAreaShown, t.box->isChecked());
            storeTitlePosition(t.kind);
        }
    }
    // The device-wide settings need no visibility test: the guard holds their loaded values, so
    // hidden, untouched widgets write nothing.
    if (m_guard.changed(QStringLiteral("transparency"), m_transparency->value()))
        block.setInt32(kTransparency, m_transparency->value());
    const struct {
        QCheckBox* box;
        int at;
    } statuses[] = {{m_recordStatus, kRecordStatus}, {m_alarmStatus, kAlarmStatus}, {m_antiShake, kAntiShake}};
    for (const auto& s : statuses)
        if (m_guard.changed(s.box->objectName(), s.box->isChecked()))
            block.setFlag(s.at, s.box->isChecked());
    if (m_channelValid && m_addMask->isVisibleTo(this)) {
        storeMaskRectangles();
        // Clears the flags of all four slots, including those without a widget, which
        // storeMaskRectangles skips. The coordinates stay in the block.
        if (!m_maskOverlay->isChecked())
            for (int k = 0; k < 4; ++k)
                block.setByte(recordAt() + kMaskAt + 28 * k + kAreaShown, 0);
    }
    CConfigPageBase::onSaveConfig();
}

void COutputModeConfig::storeTitlePosition(int kind)
{
    COverplayOSDWidget* title = m_titles[kind == 0 ? 0 : 1];
    QCheckBox* box = kind == 0 ? m_enableChannel : m_enableTime;
    // A title the operator did not drag keeps the place the device stored.
    if (!box->isChecked() || !title || !title->moved())
        return;
    CBlockFields block(this->block(), blockSize());
    const QRect picture = pictureRect();
    const int area = recordAt() + titleAreaAt(kind);
    // Left and top alone are written, relative to the picture's corner. The title's size follows
    // from its text, so the other two edges keep their stored values.
    block.setInt32(area + kAreaLeft, toFraction(title->position().x() - picture.x(), picture.width()));
    block.setInt32(area + kAreaTop, toFraction(title->position().y() - picture.y(), picture.height()));
}

// Handles each mask in three steps: a missing widget leaves its record alone, a hidden one clears
// the shown flag, and a visible one sets it and writes its edges if the operator changed them.
void COutputModeConfig::storeMaskRectangles()
{
    CBlockFields block(this->block(), blockSize());
    const QRect picture = pictureRect();
    for (int k = 0; k < 4; ++k) {
        CRegionalCoverageWidget* mask = m_masks[k];
        if (!mask)
            continue;
        const int at = recordAt() + kMaskAt + 28 * k;
        if (!mask->isVisibleTo(this)) {
            block.setByte(at + kAreaShown, 0);
            continue;
        }
        block.setByte(at + kAreaShown, 1);
        // Returning unchanged edges through pixels would shift them by rounding, so they keep the
        // device's exact values.
        if (!mask->changed())
            continue;
        const QRect r = mask->geometry();
        block.setInt32(at + kAreaLeft, toFraction(r.left() - picture.x(), picture.width()));
        block.setInt32(at + kAreaTop, toFraction(r.top() - picture.y(), picture.height()));
        // The added 1 turns QRect's inclusive edge back into the stored one: column 249 of 500
        // gives 250, which is 4096 again.
        block.setInt32(at + kAreaRight, toFraction(r.right() + 1 - picture.x(), picture.width()));
        block.setInt32(at + kAreaBottom, toFraction(r.bottom() + 1 - picture.y(), picture.height()));
        mask->place(r);
    }
}

// Packs the image at one bit per pixel, row after row without padding, the leftmost pixel in the
// highest bit. In an image 16 wide, pixel (3, 1) is bit 19: byte 2, mask 0x80 >> 3 = 0x10.
QByteArray COutputModeConfig::titleBitmap(const QImage& image)
{
    const int pixels = image.width() * image.height();
    // Whole bytes alone are kept, and the size test below drops the bits of an incomplete last
    // one. Titles are 24 high and doubled from a multiple of 8 wide, so theirs come out even.
    QByteArray bits(pixels / 8, '\0');
    int bit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x, ++bit) {
            const QRgb pixel = image.pixel(x, y);
            // A pixel sets its bit when red, green and blue are all below 200; one brighter
            // component is enough to leave it clear.
            const bool dark = qRed(pixel) < 200 && qGreen(pixel) < 200 && qBlue(pixel) < 200;
            if (dark && bit / 8 < bits.size())
                bits[bit / 8] = static_cast<char>(bits[bit / 8] | (0x80 >> (bit % 8)));
        }
    }
    return bits;
}

void COutputModeConfig::renderChannelTitleBitmap()
{
    // The title is drawn off screen when it is not shown, so the device gets the new name's
    // bitmap whether or not the channel title is displayed.
    COverplayOSDWidget* title = ensureTitle(0);
    sizeTitle(title, m_name->text());
    // An empty name asks for a title of zero width. There is nothing to draw then, and the bitmap
    // already in the block stays.
    if (title->width() <= 0)
        return;
    // The width is doubled and the height kept, whatever pixel ratio the screen grabbed at. A
    // 10-byte name gives 160 by 24 pixels, or 480 bytes.
    const QImage image = title->grab()
                             .toImage()
                             .scaled(2 * title->width(), title->height(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    const QByteArray bits = titleBitmap(image);
    // The bitmap's room ends where the digital-channel records begin.
    if (kBitmapAt + bits.size() > kBitmapEnd)
        return;
    CBlockFields block(this->block(), blockSize());
    // The doubled width is stored, since it is the row length by which the bits are packed.
    block.setInt32(kBitmapWidth, image.width());
    block.setInt32(kBitmapHeight, image.height());
    block.setBytes(kBitmapAt, bits);
}

void COutputModeConfig::onSliderValueChanged(int value)
{
    m_transparencyValue->setText(QString::number(value));
}

// Takes the first hidden mask. With all four in use, or before a load has created them, the click
// does nothing. The block is not touched until a save finds the mask visible.
void COutputModeConfig::onAddReginMask()
{
    for (CRegionalCoverageWidget* mask : m_masks) {
        if (mask && mask->isHidden()) {
            // A new mask starts at the picture's corner, not where an earlier load left it.
            mask->startNew(QRect(pictureRect().topLeft(), QSize(100, 100)));
            mask->show();
            mask->raise();
            return;
        }
    }
}

// Turning the overlay off hides the masks, and turning it on again does not bring them back: it
// just enables the button, which adds them one at a time.
void COutputModeConfig::onReginMaskStateChanged(int state)
{
    m_addMask->setEnabled(state != 0);
    if (state == 0)
        for (CRegionalCoverageWidget* mask : m_masks)
            if (mask)
                mask->hide();
}

// Switches the preview at once; the shown flag goes into the block at the save. The title is
// raised so that it is not covered by a mask it overlaps.
void COutputModeConfig::onChannelStateChanegd(int state)
{
    COverplayOSDWidget* title = ensureTitle(0);
    title->setVisible(state != 0);
    if (state)
        title->raise();
}

// Works like the channel title. The time text is the one composed at the load and does not advance
// while the page is open.
void COutputModeConfig::onTimeStateChanged(int state)
{
    COverplayOSDWidget* title = ensureTitle(1);
    title->setVisible(state != 0);
    if (state)
        title->raise();
}

void COutputModeConfig::onChannelNameChanged(const QString& text)
{
    // A stored name being loaded is not checked, so no message appears for a name the operator did
    // not type.
    if (m_loadingName)
        return;
    if (text.contains(QLatin1Char('\\')) || text.contains(QLatin1Char('"'))) {
        FancyMessageBox::showMessage(tr("Unsupported character"));
        m_name->setText(m_lastName);
        return;
    }
    // Counted in bytes of the local encoding: 22 two-byte characters are within 42 characters but
    // take 44 bytes, so the last accepted text is put back.
    if (text.toLocal8Bit().size() > kNameBytes) {
        m_name->setText(m_lastName);
        return;
    }
    // Putting back m_lastName fires this slot again, and that nested call ends here when the
    // restored text passes the checks above.
    if (text == m_lastName)
        return;
    m_lastName = text;
    if (m_titles[0])
        sizeTitle(m_titles[0], text);
}

// Moves to the new channel before its configuration arrives. If the device's information cannot be
// read, the mask widgets keep their visibility.
void COutputModeConfig::onDeviceChanged(long lDeviceID, int nChannel)
{
    m_channel = nChannel < 0 ? 0 : nChannel;
    m_channelValid = m_channel < kChannels;
    Pelk_DeviceInfo info;
    IDeviceConfigLogic* library = logic();
    if (!library || library->getDeviceInfo(static_cast<int>(lDeviceID), &info) <= 0)
        return;
    m_maskOverlay->setVisible(info.AnalogChan > 0);
    m_addMask->setVisible(info.AnalogChan > 0);
}

void COutputModeConfig::onChannelNameSetting()
{
    const CBlockFields block(this->block(), blockSize());
    const int n1 = std::clamp(block.int32(kCount1), 0, kChannels);
    const int n2 = std::clamp(block.int32(kCount2), 0, kChannels - n1);
    auto dialog = std::make_unique<CChannelNameSet>();
    // The dialog gets the address of the names inside the block, not a copy, so the block has to
    // stay in place until exec returns.
    dialog->setChannelInfo(this->block() + kNamesAt, n1 + n2, n1, n2);
    // Allows 35 pixels for every two channels: 16 channels make a height of 8 * 35 + 100 = 380.
    dialog->resize(550, ((n1 + n2) / 2) * 35 + 100);
    dialog->exec();
}

// Leaves without saving: the block is not changed, and the widgets keep their edits until another
// load fills them.
void COutputModeConfig::onCancel()
{
    emit returnToMainPanel();
}

// Saves first, so the edits are in the block before the page is left.
void COutputModeConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void COutputModeConfig::onApply()
{
    onSaveConfig();
}
