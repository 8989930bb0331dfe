/*
 * Shows and edits the main and extra stream of one channel, working on the page's own copy of the
 * block. A reply fills the widgets with the handlers muted by m_loaded. After that a change of
 * resolution, quality, frame rate or stream control goes into the block at once and raises a
 * signal asking for bit rates, and the answers refill the bit-rate list. A resolution change also
 * leads to refreshExtraStream, which cuts the extra stream's choices to what still fits. The
 * remaining widgets are compared with their remembered values and written in onSaveConfig.
 */
#include "CEncodeMediaConfig.h"

#include "EncodeCapacity.h"
#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

using namespace gen::encode;

namespace {

// The position in this table is the number the block stores for a compression. Loading keeps it as
// item data and saving writes it back, so the order must not change.
const char* const kCompressionNames[kCompressions] = {
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "DIVX MPEG4"), QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MS MPEG4"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MPEG2"),      QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MPEG1"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.263"),      QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MJPG"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "FCC MPEG4"),  QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.264"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.265")};

// Frame rates a device may claim beyond any real encoder are taken as this.
constexpr int kMaxFrameRate = 120;

// A value outside the list clears the selection instead of showing a wrong entry, and onSaveConfig
// skips a list without a selection.
void selectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Entry i sits at index i - 1, which is why the frame rate is read as index + 1. A last of zero or
// less adds nothing.
void fillNumbers(QComboBox* combo, int last)
{
    for (int i = 1; i <= last; ++i)
        combo->addItem(QString::number(i));
}

} // namespace

CEncodeMediaConfig::CEncodeMediaConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CEncodeMediaConfig"));
    setWindowTitle(QStringLiteral("CEncodeMediaConfig"));
    setConfigBuffer<char>(39, nullptr, kSize);
    auto* grid = new QGridLayout(this);
    const char* const labels[] = {QT_TR_NOOP("Compression"),      QT_TR_NOOP("Resolution"),
                                  QT_TR_NOOP("Quality"),          QT_TR_NOOP("FPS"),
                                  QT_TR_NOOP("Stream Control"),   QT_TR_NOOP("BitRate(Kb/s)"),
                                  QT_TR_NOOP("I Frame Interval"), QT_TR_NOOP("Video/Audio")};
    for (int i = 0; i < 8; ++i)
        grid->addWidget(new QLabel(tr(labels[i]), this), 4 + i, 0);
    auto* mainTitle = new QLabel(tr("Main Stream"), this);
    auto* extraTitle = new QLabel(tr("Extra Stream"), this);
    grid->addWidget(mainTitle, 3, 1, Qt::AlignCenter);
    grid->addWidget(extraTitle, 3, 3, Qt::AlignCenter);
    for (int s = 0; s < 2; ++s) {
        const QString suffix = s == 0 ? QStringLiteral("Main") : QStringLiteral("Extra");
        const int column = s == 0 ? 1 : 3;
        Stream& stream = m_streams[static_cast<std::size_t>(s)];
        // The suffix is captured by reference, which holds because the lambda is used only within
        // this pass of the loop.
        const auto combo = [this, grid, &suffix, column](const char* name, int row) {
            auto* box = new QComboBox(this);
            box->setObjectName(QString::fromLatin1(name) + suffix);
            box->setMinimumWidth(160);
            grid->addWidget(box, row, column);
            return box;
        };
        stream.compression = combo("comboBoxCompression", 4);
        stream.resolution = combo("comboBoxResolution", 5);
        stream.quality = combo("comboBoxQuality", 6);
        stream.fps = combo("comboBoxFPS", 7);
        stream.control = combo("comboBoxStreamCtrl", 8);
        stream.bitRate = combo("comboBoxBitRate", 9);
        stream.gop = combo("comboBoxIFrameInter", 10);
        stream.video = new QCheckBox(this);
        stream.video->setObjectName(QStringLiteral("checkBoxVideo") + suffix);
        stream.audio = new QCheckBox(this);
        stream.audio->setObjectName(QStringLiteral("checkBoxAudio") + suffix);
        auto* switches = new QHBoxLayout;
        switches->addWidget(stream.video);
        switches->addWidget(stream.audio);
        switches->addStretch();
        grid->addLayout(switches, 11, column);
        stream.quality->addItems({tr("Worst"), tr("Worse"), tr("General"), tr("Good"), tr("Better"), tr("Best")});
        stream.control->addItems({tr("CBR"), tr("VBR")});
        // The list starts at 2, so the index is the interval less 2: an interval of 12 is index
        // 10. Loading and saving rely on the same shift.
        for (int gop = 2; gop <= 12; ++gop)
            stream.gop->addItem(QString::number(gop));
    }
    // The main stream's video cannot be switched off here. The box shows the device's state as
    // the extra stream's does (drawn disabled it read as switched off beside the extra's tick),
    // and takes no click or key.
    QCheckBox* mainVideo = m_streams[0].video;
    mainVideo->setChecked(true);
    mainVideo->setAttribute(Qt::WA_TransparentForMouseEvents);
    mainVideo->setFocusPolicy(Qt::NoFocus);
    mainVideo->setToolTip(tr("The main stream always carries video"));
    m_profileLabel = new QLabel(tr("Static Encode Config"), this);
    m_profileLabel->setObjectName(QStringLiteral("labelStaticEncode"));
    m_profile = new QComboBox(this);
    m_profile->setObjectName(QStringLiteral("comboBoxStaticEncodeMain"));
    grid->addWidget(m_profileLabel, 15, 0);
    grid->addWidget(m_profile, 15, 1);
    grid->setColumnMinimumWidth(2, 40);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(16, 1);
    m_profile->hide();
    m_profileLabel->hide();

    connect(m_streams[1].video, &QCheckBox::stateChanged, this, &CEncodeMediaConfig::onExtraVideoCheckStateChanged);
    const Stream& main = m_streams[0];
    const Stream& extra = m_streams[1];
    connect(main.resolution, &QComboBox::currentIndexChanged, this,
            &CEncodeMediaConfig::onChangeCurrentIndexResolutionMain);
    connect(main.quality, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexQualityMain);
    connect(main.fps, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSMain);
    connect(main.control, &QComboBox::currentIndexChanged, this,
            &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain);
    connect(extra.resolution, &QComboBox::currentIndexChanged, this,
            &CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra);
    connect(extra.quality, &QComboBox::currentIndexChanged, this,
            &CEncodeMediaConfig::onChangeCurrentIndexQualityExtra);
    connect(extra.fps, &QComboBox::currentIndexChanged, this, &CEncodeMediaConfig::onChangeCurrentIndexFPSExtra);
    connect(extra.control, &QComboBox::currentIndexChanged, this,
            &CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra);
}

CEncodeMediaConfig::~CEncodeMediaConfig() = default;

void CEncodeMediaConfig::showEvent(QShowEvent* event)
{
    // Until the next accepted reply, index changes are not taken for edits.
    m_loaded = false;
    CConfigPageBase::showEvent(event);
}

int CEncodeMediaConfig::streamAt(int stream) const
{
    return gen::encode::stream(m_channel, stream);
}

// The row of the position-th offered entry of a list (main or extra offers), or -1.
int CEncodeMediaConfig::offeredRow(int list, int position) const
{
    const CBlockFields fields(const_cast<char*>(block()), blockSize());
    int seen = 0;
    for (int n = 0; n < kRows; ++n) {
        // The counter moves only on offered rows, since it stands behind the test of the flag.
        // With the flags 1, 0, 1 position 1 gives row 2: row 0 raises the counter to 1, row 1 is
        // passed over, row 2 matches.
        if (fields.int32(list + 4 * n) != 0 && seen++ == position)
            return n;
    }
    return -1;
}

void CEncodeMediaConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    m_profile->hide();
    m_profileLabel->hide();
    m_loaded = false;
    m_keepExtraBitRate = 0;
    // What was remembered belongs to the previous load. The first bit-rate answer for each stream
    // after this one sets a new value to compare with.
    m_guard.clear();
    m_bitRateRemembered = {};
    // The device itself (an IPC chosen without a channel) shows its first record; a channel
    // the block has no record for shows nothing and saves nothing.
    m_channel = nChannel == -1 ? 0 : nChannel >= 0 && nChannel < kMaxChannels ? nChannel : -1;
    if (m_channel < 0) {
        for (QComboBox* box : findChildren<QComboBox*>())
            box->setEnabled(false);
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
        return;
    }
    // Undoes the disabling done for a channel without a record; the stream control and extra
    // stream rules below then switch single lists off again.
    for (QComboBox* box : findChildren<QComboBox*>())
        box->setEnabled(true);
    CBlockFields fields(block(), blockSize());
    // Kept twice because refreshExtraStream overwrites these flags in the block: the bytes are put
    // back for a save, and the mask tells extraLimits what the device itself offers. Rows 0 and 2
    // offered give the mask 5.
    m_deviceExtraOffers = fields.bytes(kExtraOffered, 4 * kRows);
    m_deviceExtraMask = 0;
    for (int n = 0; n < kRows; ++n)
        if (fields.int32(kExtraOffered + 4 * n) != 0)
            m_deviceExtraMask |= 1u << n;

    const int offers[2] = {kMainOffered, kExtraOffered};
    const int compressions[2] = {kMainCompressions, kExtraCompressions};
    const int highest[2] = {kMaxMainFrameRate, kMaxExtraFrameRate};
    for (int s = 0; s < 2; ++s) {
        const Stream& stream = m_streams[static_cast<std::size_t>(s)];
        const int at = streamAt(s);
        stream.compression->clear();
        for (int n = 0; n < kCompressions; ++n)
            if (fields.int32(compressions[s] + 4 * n) != 0)
                stream.compression->addItem(tr(kCompressionNames[n]), n);
        // The device's number is looked up in the item data, as the list holds only the offered
        // compressions and its positions differ from the numbers. If it is not among them, the
        // first entry stays selected.
        const int compression = stream.compression->findData(fields.int32(at + kCompression));
        if (compression >= 0)
            stream.compression->setCurrentIndex(compression);
        // The bit rates come with the library's answers to this load; until then there are none.
        stream.bitRate->clear();
        stream.resolution->clear();
        const int resolution = fields.int32(at + kResolution);
        for (int n = 0; n < kRows; ++n) {
            if (fields.int32(offers[s] + 4 * n) == 0)
                continue;
            stream.resolution->addItem(tr(encodecap::row(n).name));
            if (n == resolution)
                stream.resolution->setCurrentIndex(stream.resolution->count() - 1);
        }
        // The first item added selects itself, so a resolution that is not offered needs the
        // selection cleared, or the page would show a row the stream does not use. The range is
        // tested first so that the flag is not read outside the list.
        if (resolution < 0 || resolution >= kRows || fields.int32(offers[s] + 4 * resolution) == 0)
            stream.resolution->setCurrentIndex(-1);
        selectIndex(stream.quality, fields.int32(at + kQuality) - 1);
        // A negative maximum becomes 0 and leaves the list empty.
        const int top = std::clamp(fields.int32(highest[s]), 0, kMaxFrameRate);
        stream.fps->clear();
        fillNumbers(stream.fps, top);
        // A rate above the maximum is shown as the maximum: 30 with a top of 25 selects index 24.
        // The block keeps its 30, since the handler does nothing while loading.
        selectIndex(stream.fps, std::min(fields.int32(at + kFrameRate), top) - 1);
        selectIndex(stream.control, fields.int32(at + kControl));
        // Called directly because the handler that normally applies the rule is muted during
        // loading.
        applyControlRule(stream);
        selectIndex(stream.gop, fields.int32(at + kGop) - 2);
        if (s == 1) {
            // The extra switch first: its state change must not run before the block is shown.
            QSignalBlocker blocker(stream.video);
            stream.video->setChecked(fields.flag(at + kVideoOn));
        } else {
            stream.video->setChecked(fields.flag(at + kVideoOn));
        }
        stream.audio->setChecked(fields.flag(at + kAudioOn));
    }
    const bool extraOn = fields.flag(streamAt(1) + kVideoOn);
    // Done before the guard remembers the boxes, so that clearing the tick here does not count as
    // a change by the operator.
    if (!extraOn)
        m_streams[1].audio->setChecked(false);
    setExtraStreamEnabled(extraOn);
    m_streams[1].audio->setEnabled(extraOn);

    m_profile->clear();
    m_profileShown = false;
    const int channelProfile = kProfiles + kProfileSize * m_channel;
    const int deviceProfile = kProfiles + kProfileSize * kDeviceProfile;
    if (fields.byte(kProfileMode) != 0) {
        m_profile->addItem(tr("baseline"), 51);
        m_profile->addItem(tr("main profile"), 41);
        m_profile->addItem(tr("high profile"), 40);
        selectIndex(m_profile, fields.int32(channelProfile) - 1);
        m_profileShown = true;
    } else {
        const int type = fields.int32(deviceProfile);
        if (type >= 1 && type <= 7) {
            const char* const names[] = {QT_TR_NOOP("baseline"), QT_TR_NOOP("main profile"),
                                         QT_TR_NOOP("high profile")};
            // Without the per-channel mode the first word is a set of bits: 5 offers baseline and
            // high profile. The second word is then a position in this shortened list, not a bit
            // number, and with one entry it is not needed.
            for (int bit = 0; bit < 3; ++bit)
                if (type >> bit & 1)
                    m_profile->addItem(tr(names[bit]));
            selectIndex(m_profile, m_profile->count() == 1 ? 0 : fields.int32(deviceProfile + 4));
            m_profileShown = true;
        }
    }
    m_profile->setVisible(m_profileShown);
    m_profileLabel->setVisible(m_profileShown);

    // The bit-rate lists are left out because they are still empty here; rememberBitRate records
    // them when the first answer has filled them.
    for (QComboBox* box : findChildren<QComboBox*>())
        if (!box->objectName().startsWith(QLatin1String("comboBoxBitRate")))
            m_guard.remember(box->objectName(), box->currentIndex());
    for (QCheckBox* box : findChildren<QCheckBox*>())
        m_guard.remember(box->objectName(), box->isChecked());
    // Set only now that the widgets and remembered values are complete: from here on the handlers
    // edit the block and ask for bit rates.
    m_loaded = true;
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Constant bit rate (index 0) leaves the bit rate to choose, variable (index 1) the quality.
// Without a selection both lists stay as they are.
void CEncodeMediaConfig::applyControlRule(const Stream& s)
{
    const int control = s.control->currentIndex();
    if (control == 0 || control == 1) {
        s.bitRate->setEnabled(control == 0);
        s.quality->setEnabled(control == 1);
    }
}

void CEncodeMediaConfig::setExtraStreamEnabled(bool on)
{
    const Stream& extra = m_streams[1];
    extra.audio->setEnabled(on);
    // All lists are switched first and the control rule comes last, because it has to disable
    // either the bit rate or the quality again.
    for (QComboBox* box : {extra.bitRate, extra.fps, extra.gop, extra.quality, extra.resolution, extra.control})
        box->setEnabled(on);
    if (on)
        applyControlRule(extra);
}

// Changes widgets only; the video and audio flags reach the block in onSaveConfig.
void CEncodeMediaConfig::onExtraVideoCheckStateChanged(int state)
{
    if (state == 0)
        m_streams[1].audio->setChecked(false);
    setExtraStreamEnabled(state != 0);
    m_streams[1].audio->setEnabled(state > 0);
}

void CEncodeMediaConfig::fillBitRateList(QComboBox* combo, const int32_t* values, int reference)
{
    if (!combo || !values)
        return;
    // Stays -1, so nothing is selected, unless bitRateTexts finds an entry for the reference.
    int current = -1;
    const QStringList texts = encodecap::bitRateTexts(values, reference, current);
    combo->clear();
    combo->addItems(texts);
    combo->setCurrentIndex(current);
}

void CEncodeMediaConfig::rememberBitRate(int stream)
{
    // What the first answers after a load showed is what the device's bit rate looks like.
    auto& remembered = m_bitRateRemembered[static_cast<std::size_t>(stream)];
    // Once per stream and load. Later answers follow from the operator's edits, and remembering
    // those would hide the change from onSaveConfig.
    if (remembered || !m_loaded)
        return;
    remembered = true;
    const QComboBox* combo = m_streams[static_cast<std::size_t>(stream)].bitRate;
    m_guard.remember(combo->objectName(), combo->currentText());
}

void CEncodeMediaConfig::onUpdateQualifiedRate(int nStream, char* pData)
{
    if (m_channel < 0 || !pData)
        return;
    const int stream = nStream == 0 ? 0 : 1;
    const CBlockFields fields(block(), blockSize());
    // The bit rate stored in the block is the one to select here, while onUpdateEncodeBitRateValue
    // normally goes by the result that comes with the answer.
    fillBitRateList(m_streams[static_cast<std::size_t>(stream)].bitRate, reinterpret_cast<const int32_t*>(pData),
                    fields.int32(streamAt(stream) + kBitRate));
    rememberBitRate(stream);
}

void CEncodeMediaConfig::onUpdateEncodeBitRateValue(int nStream, char* pData, int nResult)
{
    if (m_channel < 0 || !pData)
        return;
    const int stream = nStream == 0 ? 0 : 1;
    int reference = nResult;
    // When refreshExtraStream has merely selected the same resolution or rate again, the stored
    // bit rate must survive. The handlers count each such question, and each answer for the extra
    // stream uses up one.
    if (stream == 1 && m_keepExtraBitRate > 0) {
        reference = CBlockFields(block(), blockSize()).int32(streamAt(1) + kBitRate);
        --m_keepExtraBitRate;
    }
    fillBitRateList(m_streams[static_cast<std::size_t>(stream)].bitRate, reinterpret_cast<const int32_t*>(pData),
                    reference);
    rememberBitRate(stream);
    // The flag is lowered after the refresh, not before: refreshExtraStream selects a resolution,
    // whose handler raises the flag again, and left standing it would make the next answer start
    // another refresh.
    if (m_extraRefreshPending) {
        refreshExtraStream();
        m_extraRefreshPending = false;
    }
}

// Writes to the block at once, as the block itself goes out with the next question and has to hold
// the edit by then.
void CEncodeMediaConfig::editStream(int stream, int field, int value)
{
    CBlockFields(block(), blockSize()).setInt32(streamAt(stream) + field, value);
}

void CEncodeMediaConfig::ask(int stream)
{
    // These words live only as long as the emit, so a receiver must fill or read them during the
    // call and not keep the pointer.
    int32_t words[32] = {};
    emit getCodeStearmValue(block(), m_channel, stream, words);
}

void CEncodeMediaConfig::askFrameChanged(int stream)
{
    int32_t words[32] = {};
    // The library builds the list from the format it is given: that is the edited channel's
    // stream as it now stands, with the new frame rate, so the list offered now is the one the
    // page shows when it is opened again. Its bit rate is the one the operator has picked, which
    // the library keeps while the new list still offers it.
    CBlockFields fields(block(), blockSize());
    m_frameFormat = fields.bytes(streamAt(stream), kFormatSize);
    // A short result means that the stream's format could not be read in full, and no question is
    // put.
    if (m_frameFormat.size() != kFormatSize)
        return;
    const QComboBox* rates = m_streams[static_cast<std::size_t>(stream)].bitRate;
    const int bitRate = rates->count() > 0 ? rates->currentText().toInt() : fields.int32(streamAt(stream) + kBitRate);
    // The picked bit rate goes into the copy alone; the block keeps its own value until
    // onSaveConfig.
    CBlockFields(m_frameFormat).setInt32(kBitRate, bitRate);
    emit getCodeStreamValueByFrameChanged(block(), m_channel, m_frameFormat.data(), stream, words);
}

void CEncodeMediaConfig::onChangeCurrentIndexCompressionMain(int) {}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionMain(int index)
{
    // An index of -1 comes from a cleared list, and changes while the page is being filled are not
    // the operator's.
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    // The flag is down while the question goes out and raised afterwards. An answer that arrives
    // during the emit therefore refreshes nothing, and one that arrives later runs
    // refreshExtraStream.
    m_extraRefreshPending = false;
    // The list holds offered rows only, so its index has to be turned into the row number that the
    // block stores.
    const int row = offeredRow(kMainOffered, index);
    if (row < 0)
        return;
    editStream(0, kResolution, row);
    ask(0);
    m_extraRefreshPending = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityMain(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    // The block counts quality from 1, so "Worst" at index 0 is stored as 1 and "Best" as 6.
    editStream(0, kQuality, index + 1);
    ask(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSMain(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    editStream(0, kFrameRate, index + 1);
    // A new frame rate is asked about through its own signal, which carries a copy of the stream's
    // format as well as the block.
    askFrameChanged(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlMain(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    applyControlRule(m_streams[0]);
    editStream(0, kControl, index);
    ask(0);
}

void CEncodeMediaConfig::onChangeCurrentIndexResolutionExtra(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    m_extraRefreshPending = false;
    const int row = offeredRow(kExtraOffered, index);
    if (row < 0)
        return;
    editStream(1, kResolution, row);
    m_extraQuestion.fill(0);
    // Set by refreshExtraStream when it picks the row already in use. The question is then marked
    // and counted so that the answer keeps the stored bit rate, and the mark is dropped at once so
    // that it serves one question only.
    if (m_reselecting) {
        ++m_keepExtraBitRate;
        m_extraQuestion[7] = 1;
        m_reselecting = false;
    }
    emit getCodeStearmValue(block(), m_channel, 1, m_extraQuestion.data());
    m_extraRefreshPending = true;
}

void CEncodeMediaConfig::onChangeCurrentIndexQualityExtra(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    editStream(1, kQuality, index + 1);
    ask(1);
}

void CEncodeMediaConfig::onChangeCurrentIndexFPSExtra(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    editStream(1, kFrameRate, index + 1);
    // Same purpose as for the resolution: the rate is only being selected again, so the answer
    // must not replace the bit rate.
    if (m_reselectingRate)
        ++m_keepExtraBitRate;
    askFrameChanged(1);
}

void CEncodeMediaConfig::onChangeCurrentIndexStreamCtrlExtra(int index)
{
    if (index < 0 || !m_loaded || m_channel < 0)
        return;
    applyControlRule(m_streams[1]);
    editStream(1, kControl, index);
    ask(1);
}

void CEncodeMediaConfig::refreshExtraStream()
{
    if (m_channel < 0)
        return;
    const encodecap::ExtraLimits limits = encodecap::extraLimits(block(), blockSize(), m_channel, m_deviceExtraMask);
    CBlockFields fields(block(), blockSize());
    const int at = streamAt(1);
    const Stream& extra = m_streams[1];
    setExtraStreamEnabled(fields.flag(at + kVideoOn));
    const int x = limits.resolution;
    // Read before the lists are touched, because the selections made below run handlers that write
    // to the block.
    const int frameRate = fields.int32(at + kFrameRate);
    const int control = fields.int32(at + kControl);
    const int quality = fields.int32(at + kQuality);
    const int gop = fields.int32(at + kGop);
    if (x < 0 || x >= kRows)
        return;

    // Mutes the handlers while the lists are rebuilt. The first item added selects itself and
    // would otherwise be stored as the new resolution.
    m_loaded = false;
    extra.resolution->clear();
    // Without a row that fits the list keeps to rows no larger than the one in use.
    const uint32_t bound = encodecap::pixels(limits.topRow >= 0 ? limits.topRow : x);
    int offeredX = -1;
    for (int n = 0; n < kRows; ++n) {
        // A row is offered when it is no larger than the bound and its bit is set in the mask of
        // the limits; either test alone is not enough.
        const bool offered = encodecap::pixels(n) <= bound && (limits.offerMask >> n & 1u);
        if (offered) {
            if (n == x)
                offeredX = extra.resolution->count();
            extra.resolution->addItem(QString::fromLatin1(encodecap::row(n).name));
        }
        // The flags must match the list shown, since offeredRow counts through them to find the
        // row of a position. The device's own flags return for the save.
        fields.setInt32(kExtraOffered + 4 * n, offered ? 1 : 0);
    }
    const int limit = limits.limit;
    // A list that already has the right length is left alone and keeps its selection. If the limit
    // falls from 25 to 15 it is rebuilt as 1 to 15.
    if (extra.fps->count() != std::max(limit, 0)) {
        extra.fps->clear();
        if (limit > 0)
            fillNumbers(extra.fps, std::min(limit, kMaxFrameRate));
    }
    m_loaded = true;

    // Clearing first makes sure the next selection is a change. The row in use may already be
    // current after the rebuild, and selecting it again would then call no handler and ask no
    // question.
    extra.resolution->setCurrentIndex(-1);
    if (offeredX >= 0) {
        m_reselecting = true;
        extra.resolution->setCurrentIndex(offeredX);
        m_reselecting = false;
        editStream(1, kResolution, x);
    } else if (extra.resolution->count() > 0) {
        // The former resolution no longer fits, so the first offered row takes its place. It is
        // not marked as a reselection, and the answer's bit rate applies.
        extra.resolution->setCurrentIndex(0);
    }
    // When not one frame fits the rate stays as it is: the list is empty, nothing to pick.
    if (limit > 0) {
        // A rate below the limit stays, anything else becomes the limit: with a limit of 15, 10
        // stays 10, while 30 or 0 becomes 15.
        const int rate = frameRate >= 1 && frameRate < limit ? frameRate : limit;
        // The bit rate is kept only if both resolution and frame rate come out as they were.
        m_reselectingRate = offeredX >= 0 && rate == frameRate;
        extra.fps->setCurrentIndex(rate - 1);
        m_reselectingRate = false;
        editStream(1, kFrameRate, rate);
    }
    // The values read at the start go back into the block before the widgets follow, so a handler
    // set off by a selection writes the same value again.
    editStream(1, kControl, control);
    editStream(1, kQuality, quality);
    editStream(1, kGop, gop);
    selectIndex(extra.control, control);
    selectIndex(extra.quality, quality - 1);
    selectIndex(extra.gop, gop - 2);
}

void CEncodeMediaConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    if (m_channel < 0)
        return; // no record of the bound channel was shown
    CBlockFields fields(block(), blockSize());
    // A list without a selection could not show the device's value, and that value then goes back
    // as received.
    const auto changed = [this](QComboBox* box) {
        return box->currentIndex() >= 0 && m_guard.changed(box->objectName(), box->currentIndex());
    };
    // Resolution, quality and frame rate are missing here because their handlers have already put
    // them in the block.
    for (int s = 0; s < 2; ++s) {
        const Stream& stream = m_streams[static_cast<std::size_t>(s)];
        const int at = streamAt(s);
        if (changed(stream.control))
            fields.setInt32(at + kControl, stream.control->currentIndex());
        // Compared as text, not by index, since each answer refills the list and the same rate may
        // stand at another position.
        if (stream.bitRate->count() > 0 && m_guard.changed(stream.bitRate->objectName(), stream.bitRate->currentText()))
            fields.setInt32(at + kBitRate, stream.bitRate->currentText().toInt());
        if (changed(stream.gop))
            fields.setInt32(at + kGop, stream.gop->currentIndex() + 2);
        if (m_guard.changed(stream.video->objectName(), stream.video->isChecked()))
            fields.setFlag(at + kVideoOn, stream.video->isChecked());
        if (m_guard.changed(stream.audio->objectName(), stream.audio->isChecked()))
            fields.setFlag(at + kAudioOn, stream.audio->isChecked());
        if (changed(stream.compression))
            fields.setInt32(at + kCompression, stream.compression->currentData().toInt());
    }
    if (m_profileShown && changed(m_profile)) {
        const int channelProfile = kProfiles + kProfileSize * m_channel;
        const int deviceProfile = kProfiles + kProfileSize * kDeviceProfile;
        if (m_profile->isVisibleTo(this)) {
            fields.setInt32(channelProfile, m_profile->currentIndex() + 1);
            fields.setInt32(channelProfile + 4, m_profile->currentData().toInt());
        }
        fields.setInt32(deviceProfile + 4, m_profile->currentIndex());
    }
    // The offered rows are what the device can do, not a setting of the operator's: they go
    // out as the device sent them, and the page keeps the list it shows.
    const QByteArray shownOffers = fields.bytes(kExtraOffered, 4 * kRows);
    // The sizes differ if either read of the flags came up short; the block is then left as it is.
    if (m_deviceExtraOffers.size() == shownOffers.size())
        fields.setBytes(kExtraOffered, m_deviceExtraOffers);
    CConfigPageBase::onSaveConfig();
    // The page stays usable after a save: with the device's flags left in the block, offeredRow
    // would turn a list position into the wrong row.
    fields.setBytes(kExtraOffered, shownOffers);
}
