/*
 * Builds the row of playback controls and translates between widget states and the panel's
 * signals. Clicks and box changes leave as signals, while speed, pause and stop states come back
 * through slots and signals that the owner triggers on the panel. m_lastSplit remembers the last
 * real split, so that the split box can return to it after "Full Screen". Several connections in
 * the constructor depend on their order relative to filling the boxes.
 */
#include "playback/CPlaybackToolBtnPanel.h"

#include "ground/CSkin.h"
#include "widgets/ButtonRowFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

QComboBox* makeBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setMinimumWidth(80);
    return box;
}

// Takes up spare width; one stands on each side of the button group and they share it.
QFrame* spacer(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return frame;
}

} // namespace

CPlaybackToolBtnPanel::CPlaybackToolBtnPanel(QWidget* parent)
    : QWidget(parent)
    , m_buttons(new QButtonGroup(this))
    , m_syncPlay(new QCheckBox(tr("Sync Play"), this))
    , m_blank(new QLabel(this))
    , m_splitBox(makeBox(this))
    , m_modeBox(makeBox(this))
{
    // Only play/pause is checkable; an exclusive group would never let it uncheck.
    m_buttons->setExclusive(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Connected before the items go in: inserting "File" hides Sync Play and the label.
    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onPlayModeChanged);
    // The first insertion makes index 0 current, so emitChangeRecordPanelType(0) fires inside the
    // constructor, before an owner can connect. The owner has to start in File mode by itself.
    m_modeBox->addItems({tr("File"), tr("Time")});
    layout->addWidget(m_modeBox, 0, Qt::AlignBottom);
    layout->addSpacing(10);
    // As wide as its text needs in the skin's font (longer in some languages); the blank on the
    // other side keeps the same width, so the buttons stay in the middle.
    m_syncPlay->ensurePolished();
    // 100 is the lower limit: a hint of 80 gives 100, a hint of 140 gives 140.
    const int syncWidth = std::max(100, m_syncPlay->sizeHint().width());
    m_syncPlay->setFixedWidth(syncWidth);
    layout->addWidget(m_syncPlay, 0, Qt::AlignBottom);
    layout->addWidget(spacer(this));

    QFrame* group = makeButtonRowFrame(this);
    // The height holds a 48 pixel button and the layout's margins of 2 above and below: 48 + 2 + 2
    // = 52.
    group->setFixedSize(400, 52);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(0, 2, 0, 2);
    const QString skin = getSkinPath();
    // Indexed by ButtonId, so the entries must keep the order of that enum. QT_TR_NOOP only marks
    // the tips for translation; tr() looks them up when the button is made.
    struct Spec {
        const char* normal;
        const char* other; // disabled icon, or the unchecked icon of the play button
        const char* tip;
    } specs[] = {{"/buttons/OpenFile.png", nullptr, QT_TR_NOOP("Open File")},
                 {"/buttons/SlowNormal.png", "/buttons/SlowDisabled.png", QT_TR_NOOP("Slow")},
                 {"/buttons/PlayNormal.png", "/buttons/PauseNormal.png", QT_TR_NOOP("Play")},
                 {"/buttons/FastNormal.png", "/buttons/FastDisabled.png", QT_TR_NOOP("Fast")},
                 {"/buttons/StopNormal.png", "/buttons/StopDisabled.png", QT_TR_NOOP("Stop")}};
    for (int id = OpenFileBtn; id <= StopBtn; ++id) {
        const Spec& spec = specs[id];
        auto* button = new QToolButton(group);
        button->setObjectName(QStringLiteral("VToolBtn"));
        button->setFixedSize(48, 48);
        button->setIconSize(QSize(48, 48));
        QIcon icon;
        // The check state picks the picture: checked shows PlayNormal.png, unchecked
        // PauseNormal.png.
        if (id == PlayBtn) {
            icon.addFile(skin + QLatin1String(spec.normal), QSize(), QIcon::Normal, QIcon::On);
            icon.addFile(skin + QLatin1String(spec.other), QSize(), QIcon::Normal, QIcon::Off);
            button->setCheckable(true);
            button->setChecked(true);
        } else {
            icon.addFile(skin + QLatin1String(spec.normal), QSize(), QIcon::Normal);
            // Without a disabled picture, as for the open-file button, Qt derives one from the
            // normal picture.
            if (spec.other)
                icon.addFile(skin + QLatin1String(spec.other), QSize(), QIcon::Disabled);
        }
        button->setIcon(icon);
        button->setToolTip(tr(spec.tip));
        m_buttons->addButton(button, id);
        groupLayout->addWidget(button);
    }
    layout->addWidget(group);
    layout->addWidget(spacer(this));
    m_blank->setFixedWidth(syncWidth);
    layout->addWidget(m_blank);
    m_splitBox->addItems({tr("Split 1"), tr("Split 4"), tr("Split 9"), tr("Full Screen")});
    // Filled and set before onWndModeChanged is connected, so the starting split is not announced.
    // m_lastSplit starts at 1, which is "Split 4".
    m_splitBox->setCurrentIndex(m_lastSplit);
    layout->addWidget(m_splitBox, 0, Qt::AlignBottom);

    // This connection is looked up by name at run time: a parent lacking the slot brings a Qt
    // warning and a button that does nothing, not a build error.
    if (parent)
        connect(button(OpenFileBtn), SIGNAL(clicked()), parent, SLOT(onOpenFile()));
    connect(button(SlowBtn), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::slow);
    connect(button(PlayBtn), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::playOrPause);
    connect(button(FastBtn), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::fast);
    connect(button(StopBtn), &QToolButton::clicked, this, &CPlaybackToolBtnPanel::stop);
    connect(m_syncPlay, &QCheckBox::stateChanged, this, &CPlaybackToolBtnPanel::changeSynPlayState);
    connect(this, &CPlaybackToolBtnPanel::emitChangedPausedStyle, this, &CPlaybackToolBtnPanel::onPlayOrPauseState);
    // The flag goes straight to setEnabled, so true enables the Stop button and false disables it.
    connect(this, &CPlaybackToolBtnPanel::emitChangedStopedStyle, button(StopBtn), &QToolButton::setEnabled);
    connect(m_splitBox, &QComboBox::currentIndexChanged, this, &CPlaybackToolBtnPanel::onWndModeChanged);
    // Moving the box this way also runs onWndModeChanged if the index really changes.
    connect(this, &CPlaybackToolBtnPanel::setCurWndMode, m_splitBox, &QComboBox::setCurrentIndex);
}

QToolButton* CPlaybackToolBtnPanel::button(int id) const
{
    // Null for an id that is not in the group.
    return qobject_cast<QToolButton*>(m_buttons->button(id));
}

void CPlaybackToolBtnPanel::onWndModeChanged(int index)
{
    // A combo box reports -1 when nothing is selected.
    if (index < 0)
        return;
    if (index <= 2) {
        m_lastSplit = index;
        // Index 0, 1 or 2 is the side length less one: index 2 gives 3 * 3 = 9 windows.
        emit changeWindowMode((index + 1) * (index + 1));
        return;
    }
    // "Full Screen" is not stored in m_lastSplit, which keeps the split to return to.
    emit emitMaximizeWindow(true);
}

void CPlaybackToolBtnPanel::onSetWndModeNum()
{
    // After "Split 9" and then "Full Screen", this selects index 2 again, and the change emits
    // changeWindowMode(9). If the box already stands there, nothing is emitted.
    emit setCurWndMode(m_lastSplit);
}

void CPlaybackToolBtnPanel::onPlayModeChanged(int index)
{
    // Both change together, because the blank balances the width of Sync Play on the other side of
    // the buttons.
    m_syncPlay->setVisible(index == 1);
    m_blank->setVisible(index == 1);
}

void CPlaybackToolBtnPanel::onPlayOrPauseState(bool paused)
{
    QToolButton* play = button(PlayBtn);
    play->setToolTip(paused ? tr("Play") : tr("Pause"));
    // A click has already toggled the button before playOrPause goes out; this sets the check from
    // the reported state, whatever the click did.
    play->setChecked(!paused);
}

void CPlaybackToolBtnPanel::onSlowedSpeed(int speed)
{
    QString tip = tr("Slow");
    // The factor is the speed over 1024, so 128 / 1024 gives X1/8. Other values, 1024 included,
    // leave the plain tip and so clear an earlier factor.
    if (speed == 128)
        tip += QStringLiteral(" X1/8");
    else if (speed == 256)
        tip += QStringLiteral(" X1/4");
    else if (speed == 512)
        tip += QStringLiteral(" X1/2");
    button(SlowBtn)->setToolTip(tip);
}

void CPlaybackToolBtnPanel::onFastedSpeed(int speed)
{
    QString tip = tr("Fast");
    // Same scale upwards: 8192 / 1024 gives X8, and a speed not listed here resets the tip to
    // plain "Fast".
    if (speed == 2048)
        tip += QStringLiteral(" X2");
    else if (speed == 4096)
        tip += QStringLiteral(" X4");
    else if (speed == 8192)
        tip += QStringLiteral(" X8");
    button(FastBtn)->setToolTip(tip);
}
