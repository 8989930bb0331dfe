/*
 * Shows a camera's image settings and puts the user's changes back into the configuration block. A
 * reply accepted by onUpdateConfig fills the combos, edits and sliders, whose change handlers run
 * on the way, and rememberAll then records what is shown. Apply and OK both go through
 * saveCameraParam, which compares the widgets with that record and writes only the changed fields
 * before calling the base class's save, so a value the page can't show stays in the block. The
 * shutter list and the clear fog and fisheye rows depend on what the reply contains.
 */
#include "CCameraParamConfig.h"

#include "GeneralLayouts.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/PageButtons.h"
#include "widgets/FancyMessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace gen::camera;

namespace {

// Selects nothing for an index outside the list. saveCameraParam skips a combo at -1, so a stored
// value the list doesn't know is not replaced by a neighbouring item.
void selectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// A free function has no tr() of its own, so the texts are looked up in the page class's
// translation context. OFF comes first because index 0 is stored as off.
QStringList offOn()
{
    return {CCameraParamConfig::tr("OFF"), CCameraParamConfig::tr("ON")};
}

} // namespace

CCameraParamConfig::CCameraParamConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CCameraParamConfig"));
    setWindowTitle(QStringLiteral("CCameraParamConfig"));
    resize(890, 656);
    setConfigBuffer<char>(43, nullptr, kSize);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* grid = new QGridLayout;
    grid->setSpacing(15);
    outer->addLayout(grid, 0, 0);
    const auto label = [this](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, this);
        if (name)
            l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto place = [grid](int row, int column, QLabel* caption, QWidget* widget) {
        grid->addWidget(caption, row, column);
        grid->addWidget(widget, row, column + 1);
    };
    const QStringList levels{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};

    // The list starts empty because its shutter items come from the device; onUpdateConfig builds
    // them for each reply.
    m_exposure = combo("comboBoxExposureMode", {});
    place(0, 0, label(tr("Exposure Mode")), m_exposure);
    m_lower = new QLineEdit(this);
    m_lower->setObjectName(QStringLiteral("lineEditExposureModeTimeLower"));
    m_upper = new QLineEdit(this);
    m_upper->setObjectName(QStringLiteral("lineEditExposureModeTimeUpper"));
    auto* timeRow = new QHBoxLayout;
    // The captions are kept together with the edits so that onCurrentIndexChangedScene can show or
    // hide the whole row at once.
    m_timeRow = {label(tr("Time")), m_lower, label(QStringLiteral("--")), m_upper, label(tr("ms"))};
    for (QWidget* widget : m_timeRow)
        timeRow->addWidget(widget);
    grid->addLayout(timeRow, 0, 2, 1, 2);
    m_dayNight = combo("comboBoxDayNightMode", {tr("Auto"), tr("Multicolor"), tr("BlackWhite")});
    place(1, 0, label(tr("Day/Night Mode")), m_dayNight);
    m_scene = combo("comboBoxSceneMode", {tr("Auto"), tr("Indoor"), tr("Outdoor")});
    place(1, 2, label(tr("Scene Mode")), m_scene);
    m_profile = combo("comboBoxVideoProfile", {tr("Style1"), tr("Style2"), tr("Style3")});
    place(2, 0, label(tr("Video Profile")), m_profile);
    m_slowShutter = combo("comboBoxSlowShutter", {tr("None"), tr("Low"), tr("Middle"), tr("Strong")});
    place(2, 2, label(tr("Slow shutter")), m_slowShutter);
    m_dayNt = combo("comboBoxDayNTLevel", levels);
    place(3, 0, label(tr("Day NT Level")), m_dayNt);
    m_nightNt = combo("comboBoxNightNTLevel", levels);
    place(3, 2, label(tr("Night NT Level")), m_nightNt);
    m_agc = combo("comboBoxAGC", offOn());
    place(4, 0, label(tr("AGC")), m_agc);
    m_agcUpper = percentEdit("lineEditAGCUpper");
    place(4, 2, label(tr("Upper")), m_agcUpper);
    m_wideDynamic = combo("comboBoxWideDynamic", offOn());
    place(5, 0, label(tr("Wide Dynamic")), m_wideDynamic);
    m_wideDynamicUpper = percentEdit("lineEditWideDynamicUpper");
    place(5, 2, label(tr("Upper")), m_wideDynamicUpper);
    m_aeReference = percentEdit("lineEditAEReference");
    place(6, 0, label(tr("AE Reference")), m_aeReference);
    grid->addWidget(label(tr("(Default 50)")), 6, 2);
    // The number label is handed back through the reference parameter. It gets its first text here
    // because valueChanged is connected only at the end of the constructor, after the start value
    // is set.
    const auto slider = [this](const char* name, int low, int high, int start, QLabel*& value) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setValue(start);
        value = new QLabel(QString::number(start), this);
        return s;
    };
    m_dnc = slider("horizontalSliderDNCThreshold", 10, 50, 20, m_dncValue);
    place(7, 0, label(tr("DNC Threshold")), m_dnc);
    grid->addWidget(m_dncValue, 7, 2);
    m_ae = slider("horizontalSliderAESensitivity", 1, 10, 5, m_aeValue);
    place(8, 0, label(tr("AE Sensitivity")), m_ae);
    grid->addWidget(m_aeValue, 8, 2);
    m_irCut = combo("comboBoxIRCUT", {tr("SyncSwitch"), tr("AutoSwitch")});
    place(9, 0, label(tr("IR_CUT")), m_irCut);
    m_clearFog = combo("comboBoxClearFog", offOn());
    // Adding items to an empty combo selects the first one; this takes the selection away again,
    // so the combo makes no statement until a reply with clear fog support fills it.
    m_clearFog->setCurrentIndex(-1);
    m_clearFogLevel = percentEdit("lineEditClearFogLevel");
    QLabel* fogLabel = label(tr("Clear Fog"), "labelClearFog");
    QLabel* fogLevelLabel = label(tr("Level"), "labelClearFogLevel");
    place(10, 0, fogLabel, m_clearFog);
    place(10, 2, fogLevelLabel, m_clearFogLevel);
    // Captions and inputs together, because onUpdateConfig shows or hides the row as a whole by
    // the block's support flag.
    m_clearFogRow = {fogLabel, m_clearFog, fogLevelLabel, m_clearFogLevel};
    // These first items carry no codes. A reply with the fisheye flag replaces them with items
    // whose data is the scene code, which is what a save reads.
    m_fisheyeScene =
        combo("comboBoxFisheyeSecene",
              {QStringLiteral("ORIG"), QStringLiteral("R"), QStringLiteral("P360_SEPE"), QStringLiteral("RRRR_R")});
    m_fisheyeApp = combo("comboBoxFisheyeApp", {tr("Ceil"), tr("Tabl"), tr("Wall")});
    // The application is for display only: it decides which scenes are offered, and
    // saveCameraParam never writes it.
    m_fisheyeApp->setEnabled(false);
    QLabel* sceneLabel = label(tr("Fisheye Scene"), "labelFisheyeSecene");
    QLabel* appLabel = label(tr("Fisheye App"), "labelFisheyeApp");
    place(11, 0, sceneLabel, m_fisheyeScene);
    place(11, 2, appLabel, m_fisheyeApp);
    m_fisheyeRow = {sceneLabel, m_fisheyeScene, appLabel, m_fisheyeApp};
    const auto line = [grid, &label](int row, const std::vector<std::pair<QString, QComboBox*>>& entries) {
        auto* box = new QHBoxLayout;
        for (const auto& [caption, widget] : entries) {
            box->addWidget(label(caption));
            box->addWidget(widget);
        }
        box->addStretch();
        grid->addLayout(box, row, 0, 1, 4);
    };
    m_backlight = combo("comboBoxBlacklight", offOn());
    m_mirror = combo("comboBoxMirror", offOn());
    m_antiFlashing = combo("comboBoxAntiFlashing", offOn());
    m_autoIris = combo("comboBoxAutoIris", offOn());
    m_flip = combo("comboBoxFlip", offOn());
    m_irSwap = combo("comboBoxIRSwap", offOn());
    line(12, {{tr("Backlight"), m_backlight}, {tr("Mirror"), m_mirror}, {tr("Anti flashing"), m_antiFlashing}});
    line(13, {{tr("Auto Iris"), m_autoIris}, {tr("Flip"), m_flip}, {tr("IR Swap"), m_irSwap}});
    outer->setRowStretch(1, 1);
    outer->addLayout(pagebuttons::build(this, &CCameraParamConfig::onApply, &CCameraParamConfig::onOK,
                                        &CCameraParamConfig::returnToMainPanel),
                     2, 0);

    // The pattern limits the form of the text, not its range: "100", or up to two digits, a point
    // and one to three decimals. "100" fits, yet it means 100000 microseconds and is refused by
    // the range check in saveCameraParam.
    const auto* timePattern =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("100|([0-9]{0,2}[.][0-9]{1,3})")), this);
    m_lower->setValidator(timePattern);
    m_upper->setValidator(timePattern);
    // The handlers are connected after the widgets are built and filled, so none of them runs on a
    // half-built page.
    connect(m_lower, &QLineEdit::textChanged, this, &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(m_upper, &QLineEdit::textChanged, this, &CCameraParamConfig::onLeExposureModeTimeChanged);
    connect(m_dnc, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedDNCT);
    connect(m_ae, &QSlider::valueChanged, this, &CCameraParamConfig::onSliderValueChangedAE);
    connect(m_exposure, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexChangedScene);
    connect(m_agc, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexAGC);
    connect(m_wideDynamic, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexWideDynamic);
    connect(m_clearFog, &QComboBox::currentIndexChanged, this, &CCameraParamConfig::onCurrentIndexClearFogChanged);
}

CCameraParamConfig::~CCameraParamConfig() = default;

// The object name is also the key under which the guard remembers the combo, so it must be unique
// among the page's inputs.
QComboBox* CCameraParamConfig::combo(const char* name, const QStringList& items)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(120);
    box->addItems(items);
    return box;
}

// Accepts 100 or up to two digits. An empty text is accepted as well and is saved as 0, since the
// conversion of an empty string gives 0.
QLineEdit* CCameraParamConfig::percentEdit(const char* name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("100|[0-9]{0,2}")), edit));
    return edit;
}

// Converts milliseconds typed as text to whole microseconds. A text that is not a number converts
// to 0, which is below the lowest time saveCameraParam accepts, as is the -1 returned for huge
// values.
int CCameraParamConfig::exposureMicroseconds(const QString& text)
{
    const double value = static_cast<double>(text.toFloat());
    // The small addition keeps floor from dropping a microsecond to float rounding: "2.3" is held
    // as about 2.29999995, which alone would give 2299, but with 0.0001 added it gives 2300.
    const double micro = std::floor((value + 0.0001) * 1000.0);
    // Anything outside the int range is out of the window anyway.
    return micro > 1e9 || micro < -1e9 ? -1 : static_cast<int>(micro);
}

void CCameraParamConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();

    // The device's shutters, longest first: item k stands for the k-th entry of the sorted
    // list, which is also what a save sends back.
    const int count = std::clamp(fields.int32(kExposureCount), 0, kExposureCapacity);
    // The count comes from the device, so it is limited to 0 to kExposureCapacity first; that
    // keeps the vector size and the offsets below within the table.
    std::vector<uint32_t> shutters(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        shutters[static_cast<std::size_t>(i)] = fields.uint32(kExposureTimes + 4 * i);
    std::stable_sort(shutters.begin(), shutters.end(), std::greater<uint32_t>());
    // The list is rebuilt for each reply, since another device or channel may offer other
    // shutters. "Auto" must stay first: index 0 is what the time row and the range check test for.
    m_exposure->clear();
    m_exposure->addItem(tr("Auto"));
    for (int i = 0; i < count; ++i) {
        const uint32_t entry = shutters[static_cast<std::size_t>(i)];
        // The sorted order is put into the page's own block, so a saved index refers to the order
        // shown. Entries 5000, 20000 and 10000 become Auto, 1/50, 1/100 and 1/200, and picking
        // 1/100 stores index 2. The fraction is cut, not rounded: 16667 shows as 1/59.
        fields.setUint32(kExposureTimes + 4 * i, entry);
        // A zero shutter has no fraction to show.
        const QString fraction = entry == 0
            ? QStringLiteral("0")
            : QStringLiteral("1/%1").arg(static_cast<qint64>(1000000.0f / static_cast<float>(entry)));
        m_exposure->addItem(tr("HandOper") + QLatin1Char('_') + fraction);
    }
    // This has to wait until the list is complete, because selectIndex checks against the number
    // of items.
    selectIndex(m_exposure, fields.int32(kExposureMode));
    selectIndex(m_scene, fields.int32(kSceneMode));
    const int lower = fields.int32(kExposureLower);
    const int upper = fields.int32(kExposureUpper);
    if (lower == 0 && upper == 0) {
        m_lower->setText(QStringLiteral("0"));
        m_upper->setText(QStringLiteral("80.0"));
    } else {
        // The lower time is set first on purpose, as each setText runs
        // onLeExposureModeTimeChanged. Going from 30 and 40 to 10 and 20, the reverse order would
        // compare the new 20 with the old 30, raise the upper time to 30 and leave it there.
        m_lower->setText(QString::asprintf("%0.3f", lower / 1000.0));
        m_upper->setText(QString::asprintf("%0.3f", upper / 1000.0));
    }
    selectIndex(m_backlight, fields.int32(kBacklight));
    selectIndex(m_autoIris, fields.int32(kAutoIris));
    selectIndex(m_dayNight, fields.int32(kDayNightMode));
    selectIndex(m_agc, fields.int32(kAgc));
    m_agcUpper->setText(QString::number(fields.int32(kAgcUpper)));
    m_aeReference->setText(QString::number(fields.int32(kAeReference)));
    selectIndex(m_wideDynamic, fields.int32(kWideDynamic));
    m_wideDynamicUpper->setText(QString::number(fields.int32(kWideDynamicUpper)));
    // The field holds twice the index: a stored 4 selects item 2, "Middle". An odd 5 selects the
    // same item and stays 5 unless the user picks another.
    selectIndex(m_slowShutter, static_cast<int>(fields.uint32(kSlowShutter) >> 1));
    selectIndex(m_irCut, fields.int32(kIrCut));
    selectIndex(m_dayNt, fields.int32(kDayNtLevel));
    selectIndex(m_nightNt, fields.int32(kNightNtLevel));
    // A slider limits the value to its range. A stored 60 shows as 50 here, and because 50 is what
    // gets remembered, the block keeps 60 until the slider is moved.
    m_dnc->setValue(fields.int32(kDncThreshold));
    m_ae->setValue(fields.int32(kAeSensitivity));
    selectIndex(m_antiFlashing, fields.int32(kAntiFlashing));
    selectIndex(m_flip, fields.int32(kFlip));
    selectIndex(m_mirror, fields.int32(kMirror));
    selectIndex(m_irSwap, fields.int32(kIrSwap));
    // The flag is part of the reply, so the row can appear or vanish with the selected channel.
    // Without support its inputs keep their old contents, and saveCameraParam tests the same flag
    // before reading them.
    const bool clearFog = fields.flag(kClearFogSupported);
    for (QWidget* widget : m_clearFogRow)
        widget->setVisible(clearFog);
    if (clearFog) {
        selectIndex(m_clearFog, fields.byte(kClearFog));
        m_clearFogLevel->setText(QString::number(fields.int32(kClearFogLevel)));
    }
    const bool fisheye = fields.flag(kFisheyeSupported);
    for (QWidget* widget : m_fisheyeRow)
        widget->setVisible(fisheye);
    if (fisheye) {
        const int app = fields.int32(kFisheyeApp);
        selectIndex(m_fisheyeApp, app);
        // The scenes depend on the application: four for 0, one for 2 and none for other values.
        // Codes are not indexes, so each item carries its own; code 6 under application 0 is found
        // at index 2.
        m_fisheyeScene->clear();
        if (app == 0) {
            for (const auto& [text, code] : {std::make_pair("ORIG", 0), std::make_pair("R", 1),
                                             std::make_pair("P360_SEPE", 6), std::make_pair("RRRR_R", 10)})
                m_fisheyeScene->addItem(QString::fromLatin1(text), code);
        } else if (app == 2) {
            m_fisheyeScene->addItem(QStringLiteral("ORIG"), 3);
        }
        const int scene = m_fisheyeScene->findData(fields.int32(kFisheyeScene));
        // An unlisted code shows the first scene, or nothing when the list is empty. The index is
        // remembered as shown, so the stored code is kept until the user picks another scene.
        m_fisheyeScene->setCurrentIndex(scene >= 0 ? scene : (m_fisheyeScene->count() > 0 ? 0 : -1));
    }
    // Index changes above ran these already, but not when the index stayed the same.
    onCurrentIndexChangedScene(m_exposure->currentIndex());
    onCurrentIndexAGC(m_agc->currentIndex());
    onCurrentIndexWideDynamic(m_wideDynamic->currentIndex());
    onCurrentIndexClearFogChanged(m_clearFog->currentIndex());
    // This comes after all the setters and handlers, because a handler may still change a text;
    // recording earlier would make that change look like the user's.
    rememberAll();
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Records the index, text or value of each input under its object name. The inputs are found as
// children of the page, so a new combo or edit is covered without a change here, but a new slider
// must be added to the list.
void CCameraParamConfig::rememberAll()
{
    for (QComboBox* box : findChildren<QComboBox*>())
        m_guard.remember(box->objectName(), box->currentIndex());
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        m_guard.remember(edit->objectName(), edit->text());
    for (QSlider* slider : {m_dnc, m_ae})
        m_guard.remember(slider->objectName(), slider->value());
}

// Returns true once the changes are in the block and the base class's save has been called, and
// false when no block is loaded or an exposure time is out of range. onOK relies on this to keep
// the page open.
bool CCameraParamConfig::saveCameraParam()
{
    if (!blockLoaded()) {
        CConfigPageBase::onSaveConfig();
        return false;
    }
    CBlockFields fields(block(), blockSize());
    // Tells whether the user changed an input, by its kind. A combo without a selection never
    // counts as edited, so no -1 reaches the block; a widget of another kind gives false.
    const auto edited = [this](QWidget* widget) {
        if (auto* box = qobject_cast<QComboBox*>(widget))
            return box->currentIndex() >= 0 && m_guard.changed(box->objectName(), box->currentIndex());
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return m_guard.changed(edit->objectName(), edit->text());
        auto* slider = qobject_cast<QSlider*>(widget);
        return slider && m_guard.changed(slider->objectName(), slider->value());
    };
    // The times matter only in automatic exposure. With a fixed shutter the row is hidden, and its
    // texts are neither checked nor written.
    if (m_exposure->currentIndex() == 0) {
        const int lower = exposureMicroseconds(m_lower->text());
        const int upper = exposureMicroseconds(m_upper->text());
        // The limits are in microseconds, and 100 and 80000 themselves pass: "80.0" converts to
        // 80000. The check comes before the first write, so a refused save leaves the block as it
        // was.
        if (lower < 100 || lower > 80000 || upper < 100 || upper > 80000) {
            FancyMessageBox::showMessage(tr("The exposure time must be more than 0.1 ms and less than 80 ms"));
            return false;
        }
        if (edited(m_lower))
            fields.setInt32(kExposureLower, lower);
        if (edited(m_upper))
            fields.setInt32(kExposureUpper, upper);
    }
    // The combos whose index is itself the stored value. Those stored in another form, such as the
    // slow shutter or the fisheye scene, are handled separately below.
    const std::pair<QComboBox*, int> indexes[] = {
        {m_scene, kSceneMode},      {m_dayNight, kDayNightMode},     {m_autoIris, kAutoIris},    {m_agc, kAgc},
        {m_backlight, kBacklight},  {m_wideDynamic, kWideDynamic},   {m_irCut, kIrCut},          {m_dayNt, kDayNtLevel},
        {m_nightNt, kNightNtLevel}, {m_antiFlashing, kAntiFlashing}, {m_mirror, kMirror},        {m_flip, kFlip},
        {m_irSwap, kIrSwap},        {m_profile, kVideoProfile},      {m_exposure, kExposureMode}};
    for (const auto& [box, at] : indexes)
        if (edited(box))
            fields.setInt32(at, box->currentIndex());
    // The reverse of the halving made when loading: item 3, "Strong", is stored as 6.
    if (edited(m_slowShutter))
        fields.setInt32(kSlowShutter, 2 * m_slowShutter->currentIndex());
    // The validators allow at most 100 for typed text, so the conversion can't overflow; an
    // emptied edit is written as 0.
    for (const auto& [edit, at] : {std::make_pair(m_agcUpper, kAgcUpper), std::make_pair(m_aeReference, kAeReference),
                                   std::make_pair(m_wideDynamicUpper, kWideDynamicUpper)})
        if (edited(edit))
            fields.setUint32(at, edit->text().toUInt());
    if (edited(m_dnc))
        fields.setInt32(kDncThreshold, m_dnc->value());
    if (edited(m_ae))
        fields.setInt32(kAeSensitivity, m_ae->value());
    // The flags are read from the block of the last accepted reply, so fields the device did not
    // declare as supported are left alone.
    if (fields.flag(kClearFogSupported)) {
        if (edited(m_clearFog))
            fields.setByte(kClearFog, m_clearFog->currentIndex() != 0 ? 1 : 0);
        if (edited(m_clearFogLevel))
            fields.setInt32(kClearFogLevel, m_clearFogLevel->text().toInt());
    }
    // The scene code is taken from the item's data, because the index means different scenes in
    // the two lists.
    if (fields.flag(kFisheyeSupported) && edited(m_fisheyeScene))
        fields.setInt32(kFisheyeScene, m_fisheyeScene->currentData().toInt());
    CConfigPageBase::onSaveConfig();
    return true;
}

void CCameraParamConfig::onSliderValueChangedDNCT(int value)
{
    m_dncValue->setText(QStringLiteral("%1").arg(value));
}

void CCameraParamConfig::onSliderValueChangedAE(int value)
{
    m_aeValue->setText(QStringLiteral("%1").arg(value));
}

// Shows the time row only for "Auto". A mode outside the list arrives as -1 and hides the row,
// just as a fixed shutter does.
void CCameraParamConfig::onCurrentIndexChangedScene(int index)
{
    for (QWidget* widget : m_timeRow)
        widget->setVisible(index == 0);
}

// Only OFF, index 0, disables the limit. With no item selected the index is -1 and the edit stays
// enabled; the wide dynamic and clear fog handlers follow the same rule.
void CCameraParamConfig::onCurrentIndexAGC(int index)
{
    m_agcUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexWideDynamic(int index)
{
    m_wideDynamicUpper->setEnabled(index != 0);
}

void CCameraParamConfig::onCurrentIndexClearFogChanged(int index)
{
    m_clearFogLevel->setEnabled(index != 0);
}

void CCameraParamConfig::onApply()
{
    saveCameraParam();
}

// Unlike Apply, which ignores the result, OK leaves the page only after a successful
// saveCameraParam, so a refused exposure time can be corrected in place.
void CCameraParamConfig::onOK()
{
    if (saveCameraParam())
        emit returnToMainPanel();
}

// Keeps the upper time from falling below the lower one by raising it: with 30.0 and 20.0 the
// upper becomes 30.0. Setting the text runs this slot again, but the two are then equal and it
// stops. An empty text counts as 0.
void CCameraParamConfig::onLeExposureModeTimeChanged()
{
    if (m_lower->text().toDouble() > m_upper->text().toDouble())
        m_upper->setText(m_lower->text());
}
