/*
 * Lays out the camera controls and turns their use into ptzContral pairs of code and value. The
 * pad and the lens buttons forward their own command and state, while the speed slider, preset and
 * cruise controls use the panel's codes from 14 up. Cruise points are edited in a child dialog
 * whose four-value signal is passed on unchanged. The panel holds no state beyond what its widgets
 * show, so a receiver has to remember the speed itself.
 */
#include "liveview/CPtzCtrlPanel.h"

#include "liveview/CCommandButton.h"
#include "widgets/CFloatingPanel.h"
#include "liveview/CPTZButtons.h"
#include "liveview/CPointTourDialog.h"

#include "widgets/CDialogTitle.h"
#include "ground/CSkin.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The two styles round only the outer corners, so a left button, its label and a right button read
// as one strip.
const QString kLeftStyle =
    QStringLiteral("CCommandButton{border-radius:0px;border-top-left-radius:3px;border-bottom-left-radius:3px;}");
const QString kRightStyle =
    QStringLiteral("CCommandButton{border-radius:0px;border-top-right-radius:3px;border-bottom-right-radius:3px;}");

QToolButton* iconButton(const QString& icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(getSkinPath() + icon));
    return button;
}

} // namespace

CPtzCtrlPanel::CPtzCtrlPanel(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("PtzCtrlPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout holds the panel between the minimum and maximum size of its contents, whatever
    // size is asked for.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(FloatingPanel::makeTitle(this, tr("PTZ")));

    auto* padRow = new QHBoxLayout;
    padRow->setContentsMargins(0, 3, 0, 3);
    padRow->setSpacing(2);
    m_pad = new CPTZButtons(this);
    padRow->addWidget(m_pad);
    auto* lens = new QGridLayout;
    lens->setContentsMargins(0, 0, 0, 0);
    lens->setHorizontalSpacing(2);
    lens->setVerticalSpacing(5);
    // One row per lens function, with the reducing button on the left and the adding one on the
    // right. The codes are not in screen order: iris has 13 on the left and 12 on the right, while
    // zoom and focus ascend. The texts are only marked for translation here; tr() looks them up
    // when the widgets are made.
    const struct {
        int leftCode;
        const char* leftTip;
        int leftWidth;
        const char* leftIcon;
        const char* label;
        int rightCode;
        const char* rightTip;
        const char* rightIcon;
    } rows[] = {
        {8, QT_TR_NOOP("ZoomReduce"), 24, "/icons/image_narrow.png", QT_TR_NOOP("Zoom"), 9, QT_TR_NOOP("ZoomAdd"),
         "/icons/image_enlarg.png"},
        {13, QT_TR_NOOP("IrisReduce"), 26, "/icons/iris_narrow.png", QT_TR_NOOP("Iris"), 12, QT_TR_NOOP("IrisAdd"),
         "/icons/iris_enlarg.png"},
        {10, QT_TR_NOOP("FocusReduce"), 26, "/icons/focus_narrow.png", QT_TR_NOOP("Focus"), 11, QT_TR_NOOP("FocusAdd"),
         "/icons/focus_enlarg.png"},
    };
    // Creates one lens button and records it in m_lensButtons, which is how it later gets its
    // connection and follows setControlsEnabled. A button made outside this helper would miss
    // both.
    auto lensButton = [this](int code, const char* tip, int width, const char* icon, const QString& style) {
        auto* button = new CCommandButton(this);
        button->setCommand(code);
        button->setToolTip(tr(tip));
        button->setFixedSize(width, 24);
        button->setIcon(QIcon(getSkinPath() + QLatin1String(icon)));
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(style);
        m_lensButtons << button;
        return button;
    };
    for (int r = 0; r < 3; ++r) {
        lens->addWidget(lensButton(rows[r].leftCode, rows[r].leftTip, rows[r].leftWidth, rows[r].leftIcon, kLeftStyle),
                        r, 0);
        auto* label = new QLabel(tr(rows[r].label), this);
        label->setFixedSize(40, 24);
        label->setAlignment(Qt::AlignCenter);
        lens->addWidget(label, r, 1);
        lens->addWidget(lensButton(rows[r].rightCode, rows[r].rightTip, 26, rows[r].rightIcon, kRightStyle), r, 2);
    }
    padRow->addLayout(lens);
    layout->addLayout(padRow);

    auto* speedRow = new QHBoxLayout;
    speedRow->setContentsMargins(6, 0, 6, 4);
    speedRow->setSpacing(3);
    speedRow->addWidget(new QLabel(tr("Step"), this));
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setRange(1, 8);
    m_speed->setPageStep(1);
    // Set before valueChanged is connected, so building the panel emits no speed command. For the
    // same reason the label beside the slider is given its 5 by hand and has to match this value.
    m_speed->setValue(5);
    speedRow->addWidget(m_speed);
    auto* speedValue = new QLabel(QStringLiteral("5"), this);
    speedRow->addWidget(speedValue);
    layout->addLayout(speedRow);

    auto* gap = new QFrame(this);
    gap->setFixedHeight(20);
    layout->addWidget(gap);

    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(new QLabel(tr("Preset:"), this));
    m_preset = new QComboBox(this);
    m_preset->setFixedHeight(20);
    // The item text is the preset number itself; the slots convert currentText back to an integer,
    // so entries have to stay plain numbers.
    for (int preset = 1; preset <= 64; ++preset)
        m_preset->addItem(QString::number(preset));
    presetRow->addWidget(m_preset);
    QToolButton* gotoButton = iconButton(QStringLiteral("/buttons/preset_jump.png"), this);
    QToolButton* addButton = iconButton(QStringLiteral("/buttons/plus.png"), this);
    QToolButton* deleteButton = iconButton(QStringLiteral("/buttons/reduce.png"), this);
    gotoButton->setObjectName(QStringLiteral("PresetGoto"));
    addButton->setObjectName(QStringLiteral("PresetAdd"));
    deleteButton->setObjectName(QStringLiteral("PresetDelete"));
    presetRow->addWidget(gotoButton);
    presetRow->addWidget(addButton);
    presetRow->addWidget(deleteButton);
    layout->addLayout(presetRow);

    auto* cruiseRow = new QHBoxLayout;
    cruiseRow->addWidget(new QLabel(tr("Cruise:"), this));
    m_cruise = new QComboBox(this);
    m_cruise->setFixedHeight(20);
    m_cruise->addItem(QStringLiteral("1"));
    cruiseRow->addWidget(m_cruise);
    QToolButton* startButton = iconButton(QStringLiteral("/buttons/ptz_start.png"), this);
    QToolButton* stopButton = iconButton(QStringLiteral("/buttons/ptz_stop.png"), this);
    QToolButton* editButton = iconButton(QStringLiteral("/buttons/config.png"), this);
    startButton->setObjectName(QStringLiteral("CruiseStart"));
    stopButton->setObjectName(QStringLiteral("CruiseStop"));
    editButton->setObjectName(QStringLiteral("CruiseEdit"));
    cruiseRow->addWidget(startButton);
    cruiseRow->addWidget(stopButton);
    cruiseRow->addWidget(editButton);
    layout->addLayout(cruiseRow);

    // Created once as a child of the panel and reused, so the preset and stay time chosen last are
    // still there when it is opened again.
    m_cruiseDialog = new CPointTourDialog(this);

    // Signal to signal: the pad's command and state leave the panel unchanged as code and value.
    connect(m_pad, &CPTZButtons::clicked, this, &CPtzCtrlPanel::ptzContral);
    for (CCommandButton* button : m_lensButtons)
        connect(button, &CCommandButton::clicked, this, &CPtzCtrlPanel::ptzContral);
    // QLabel::setNum also exists for double, so the int overload has to be named for the
    // connection to compile.
    connect(m_speed, &QSlider::valueChanged, speedValue, qOverload<int>(&QLabel::setNum));
    connect(m_speed, &QSlider::valueChanged, this, &CPtzCtrlPanel::onSpeedValueChange);
    connect(gotoButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onGotoBtnClicked);
    connect(addButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onAddBtnClicked);
    connect(deleteButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onDelBtnClicked);
    connect(startButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onStartBtnClicked);
    connect(stopButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onStopBtnClicked);
    connect(editButton, &QToolButton::clicked, this, &CPtzCtrlPanel::onEditBtnClicked);
    connect(m_cruiseDialog, &CPointTourDialog::cruiseControl, this, &CPtzCtrlPanel::cruiseControl);
    resize(200, 100);
}

void CPtzCtrlPanel::setControlsEnabled(bool enabled)
{
    // Covers the pad, the lens and the speed only; presets and cruise stay usable. Enabling the
    // pad does not wake its centre button, because Qt keeps a child disabled that was disabled
    // explicitly.
    m_pad->setEnabled(enabled);
    for (CCommandButton* button : m_lensButtons)
        button->setEnabled(enabled);
    m_speed->setEnabled(enabled);
}

void CPtzCtrlPanel::onSpeedValueChange(int nValue)
{
    // Emitted for each value the slider passes through in a drag, not just the final one, when
    // tracking is on as it is by default.
    emit ptzContral(kSpeed, nValue);
}
void CPtzCtrlPanel::onGotoBtnClicked()
{
    emit ptzContral(kGotoPreset, m_preset->currentText().toInt());
}
void CPtzCtrlPanel::onAddBtnClicked()
{
    emit ptzContral(kSetPreset, m_preset->currentText().toInt());
}
void CPtzCtrlPanel::onDelBtnClicked()
{
    emit ptzContral(kDeletePreset, m_preset->currentText().toInt());
}
void CPtzCtrlPanel::onStartBtnClicked()
{
    emit ptzContral(kStartCruise, m_cruise->currentText().toInt());
}
void CPtzCtrlPanel::onStopBtnClicked()
{
    emit ptzContral(kStopCruise, m_cruise->currentText().toInt());
}
void CPtzCtrlPanel::onEditBtnClicked()
{
    // Runs modally, but its buttons emit while it is open, so several points can be sent before it
    // closes.
    m_cruiseDialog->exec();
}

void CPtzCtrlPanel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Centres again after each resize, so a panel the user has moved returns to the middle of the
    // primary screen when its size changes.
    FloatingPanel::centreOnPrimaryScreen(this);
}
