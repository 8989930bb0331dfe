/*
 * Fills a video tile's tool bar with a title, two selectors and six buttons, and turns their use
 * into the signals of the base tile. Each control is added with a rank that says how long it keeps
 * its place when the bar is narrow. A button click first activates the tile and then reports the
 * button, so whoever handles it can work on the active tile. Check marks come back through
 * slot_setBtnCheck, and the fish-eye choices are refilled by showFishEyeMode.
 */
#include "liveview/CMonitorWidget.h"

#include "liveview/CToolButtonPainter.h"
#include "liveview/QSubWidget.h"
#include "ground/CSkin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

const QString kSelectorStyle = QStringLiteral("QComboBox{background-color:transparent;color:rgb(0,255,0);}");
// The room a selector always had: every English item fits in it.
constexpr int kSelectorWidth = 80;

// Which controls the bar keeps longest where it has no room for all of them beside the camera's
// name: Close and the state of recording and sound before the rest; the selectors, which are
// seldom changed and take the most room, go first.
enum Keep { KeepText, KeepFishEye, KeepProportion, KeepColor, KeepPtz, KeepAudio, KeepSnapshot, KeepRecord, KeepClose };

// A selector may grow to what its widest item needs in the language shown ("Automatisch" does
// not fit the English room), and never has less room than before; a narrow tile still
// shrinks it.
void fitSelector(QComboBox* box)
{
    // The size hint depends on the items present, so this must run after they are filled in. A
    // hint of 60 still gives 80, a hint of 110 gives 110; the drop-down list gets the same
    // minimum.
    const int width = qMax(kSelectorWidth, box->sizeHint().width());
    box->setMaximumWidth(width);
    box->view()->setMinimumWidth(width);
}

void setUpSelector(QComboBox* box, const QString& tip)
{
    box->setMinimumWidth(20);
    box->setMaximumWidth(kSelectorWidth);
    box->view()->setMinimumWidth(kSelectorWidth);
    // Makes the size hint follow the items, which fitSelector reads.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setFocusPolicy(Qt::NoFocus);
    box->setToolTip(tip);
    box->setStyleSheet(kSelectorStyle);
}

} // namespace

CMonitorWidget::CMonitorWidget(CVideoWnd* manager, int index, int option) : CVideoWidget(manager, index, option, 0)
{
    QWidget* bar = toolBar();
    m_text = new QLabel(bar);
    m_text->setMinimumWidth(20);
    m_text->setMaximumWidth(150);
    m_text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setStyleSheet(kSelectorStyle);
    // The title comes from the render area; an empty text also takes the label off the bar, so
    // that it uses no room.
    connect(renderArea(), &QSubWidget::sig_setText, this, [this](const QString& text) {
        m_text->setText(text);
        setBarControlWanted(m_text, !text.isEmpty());
    });
    addToBar(m_text, KeepText, false);

    m_fishEye = new QComboBox(bar);
    setUpSelector(m_fishEye, tr("Fish Mode"));
    // The selector is still empty here; showFishEyeMode undoes this connection while it fills in
    // the items.
    connect(m_fishEye, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    addToBar(m_fishEye, KeepFishEye, false);

    m_proportion = new QComboBox(bar);
    setUpSelector(m_proportion, tr("Video Proportion"));
    m_proportion->addItems({tr("Auto"), tr("Original"), QStringLiteral("4:3"), QStringLiteral("16:9")});
    m_proportion->setCurrentIndex(0);
    fitSelector(m_proportion);
    // Connected only after the items and the first choice are set, so that building the tile does
    // not count as a change of proportion.
    connect(m_proportion, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeProtortion);
    addToBar(m_proportion, KeepProportion);

    m_record =
        addButton(tr("Record"), QStringLiteral("unrecord.png"), QStringLiteral("record.png"), true, true, KeepRecord);
    connect(m_record, &QToolButton::clicked, this, &CMonitorWidget::slot_onRecordClick);
    m_snapshot = addButton(tr("Snapshot"), QStringLiteral("snapshot.png"), QStringLiteral("snapshot2.png"), false, true,
                           KeepSnapshot);
    connect(m_snapshot, &QToolButton::clicked, this, &CMonitorWidget::slot_onCaptureClick);
    m_audio = addButton(tr("Audio"), QStringLiteral("unaudio.png"), QStringLiteral("audio.png"), true, true, KeepAudio);
    connect(m_audio, &QToolButton::clicked, this, &CMonitorWidget::slot_onAudioClick);
    m_ptz = addButton(tr("PTZ"), QStringLiteral("ptz.png"), QStringLiteral("ptz2.png"), false, true, KeepPtz);
    connect(m_ptz, &QToolButton::clicked, this, &CMonitorWidget::onPtzClick);
    m_color =
        addButton(tr("Video Color"), QStringLiteral("color.png"), QStringLiteral("color2.png"), false, true, KeepColor);
    connect(m_color, &QToolButton::clicked, this, &CMonitorWidget::onColorClick);
    m_close = addButton(tr("Close"), QStringLiteral("close.png"), QString(), false, false, KeepClose);
    connect(m_close, &QToolButton::clicked, this, &CMonitorWidget::slot_onStopClick);

    bar->setFixedHeight(20);
    // Puts the bar above its sibling widgets, so the picture area does not cover it.
    bar->raise();
}

// Makes one bar button. Its pictures are loaded from the skin folder in use at this moment. An
// empty `second` leaves it with one picture, as Close has; `painted` hands its events to the
// shared painter first; `keep` is its rank on a narrow bar.
QToolButton* CMonitorWidget::addButton(const QString& tip, const QString& image, const QString& second, bool checkable,
                                       bool painted, int keep)
{
    auto* button = new QToolButton(toolBar());
    button->setMaximumSize(18, 18);
    button->setFocusPolicy(Qt::TabFocus);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    const QString folder = getSkinPath() + QStringLiteral("/buttons/");
    QIcon icon(folder + image);
    if (!second.isEmpty()) {
        // Checkable buttons switch images with their state; the others show the second one when highlighted.
        if (checkable)
            icon.addFile(folder + second, QSize(20, 20), QIcon::Normal, QIcon::On);
        else
            icon.addFile(folder + second, QSize(20, 20), QIcon::Selected, QIcon::Off);
    }
    button->setIcon(icon);
    if (painted)
        button->installEventFilter(CToolButtonPainter::instance());
    addToBar(button, keep);
    return button;
}

// The click has already flipped the button's check mark. If the sound is not switched after all,
// slot_setBtnCheck has to set it back.
void CMonitorWidget::slot_onAudioClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Audio);
}

void CMonitorWidget::slot_onRecordClick()
{
    // Activation goes out before the button report; in the reverse order a receiver working on the
    // active tile could act on the one chosen before.
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Record);
}

void CMonitorWidget::slot_onStopClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Stop);
}

void CMonitorWidget::slot_onCaptureClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_OnBtnClick(wndHandle(), Btn_Capture);
}

// sig_onPtzClicked carries no window handle, so the activation before it is what tells receivers
// which tile is meant. The colour button works the same way.
void CMonitorWidget::onPtzClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_onPtzClicked();
}

void CMonitorWidget::onColorClick()
{
    emit sig_activWnd(wndHandle());
    emit sig_colorBtnClicked();
}

// Only showing is passed on; a call with false does nothing.
void CMonitorWidget::onShowPtzWidget(bool show)
{
    if (show)
        emit sig_ptzBtnClicked();
}

// setChecked does not emit clicked, so showing a state here does not send a new request. The other
// buttons hold no state and are ignored.
void CMonitorWidget::slot_setBtnCheck(Btn_Type_EX btnType, bool bCheck)
{
    if (btnType == Btn_Audio)
        m_audio->setChecked(bCheck);
    else if (btnType == Btn_Record)
        m_record->setChecked(bCheck);
}

// Clears the Audio mark before the base tile resets itself; this override does not touch the
// Record mark.
void CMonitorWidget::slot_resetWnd()
{
    m_audio->setChecked(false);
    CVideoWidget::slot_resetWnd();
}

// Refills the fish-eye selector for a mount mode. For 0 to 3 the mode is also the index, so 2
// selects the ceiling entry 2P; mode 4 has a single wall entry at index 0, so there the index is
// not the mode. Any other value leaves the list empty, and -1 takes the selector off the bar even
// if `visible` is true.
void CMonitorWidget::showFishEyeMode(bool visible, int mountMode)
{
    // Clearing, adding and selecting items each change the current index; while connected, they
    // would be reported as choices of the operator.
    disconnect(m_fishEye, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    m_fishEye->clear();
    if (mountMode >= 0 && mountMode <= 3) {
        const QString ceil = tr("Ceil") + QLatin1Char('_');
        m_fishEye->addItems({ceil + QStringLiteral("1O+3R"), ceil + QStringLiteral("4R"), ceil + QStringLiteral("2P"),
                             ceil + QStringLiteral("1O")});
        m_fishEye->setCurrentIndex(mountMode);
    } else if (mountMode == 4) {
        m_fishEye->addItem(tr("Wall") + QStringLiteral("_P180"));
        m_fishEye->setCurrentIndex(0);
    }
    // Measured again because the new items may be wider or narrower than the old ones.
    fitSelector(m_fishEye);
    // Connected again only after the selection is final; the disconnect above keeps this from
    // adding up to a second connection.
    connect(m_fishEye, &QComboBox::currentIndexChanged, this, &CVideoWidget::slot_OnChangeFishMode);
    setBarControlWanted(m_fishEye, visible && mountMode != -1);
}

// A tile that comes back into view while playing gets its bar back; an idle one leaves the bar as
// it was.
void CMonitorWidget::showEvent(QShowEvent*)
{
    if (isPlaying())
        toolBar()->show();
}

// The empty handlers replace the inherited ones, so hiding the tile or moving the cursor in or out
// does not change the bar here.
void CMonitorWidget::hideEvent(QHideEvent*) {}
void CMonitorWidget::enterEvent(QEnterEvent*) {}
void CMonitorWidget::leaveEvent(QEvent*) {}
