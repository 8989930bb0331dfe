/*
 * Builds the row of tile buttons and split choices and translates clicks into two signals:
 * wndBtnClicked for the active tile's buttons and changePageNum for a split. The bar carries out
 * nothing itself. Its owner reports the resulting state back through SetShowWndNo and
 * setWndBtnState, which set check marks programmatically and so do not set off the click signals
 * again. All splits, on buttons or in the More menu, share one exclusive action group.
 */
#include "liveview/CMonitorToolBar.h"

#include "liveview/CVoiceControl.h"

#include <QActionGroup>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace {

// The order matters: position i picks the button picture i + 1 and the entry in m_splitButtons.
const int kButtonSplits[] = {1, 4, 6, 8, 9, 16};
const int kMoreSplits[] = {25, 36};

QToolButton* textButton(QWidget* parent, const QString& text, const QString& image, int width)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(width, 25);
    button->setText(text);
    button->setIcon(QIcon(image));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = button->font();
    font.setWeight(QFont::Bold);
    button->setFont(font);
    return button;
}

} // namespace

CMonitorToolBar::CMonitorToolBar(QWidget* parent) : QFrame(parent)
{
    setStyleSheet(QStringLiteral(
        "QWidget{border-bottom:1px solid #cccccc;background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(249, 249, 249, 255),stop:1 rgba(221, 218, 217, 255));}QToolButton{border-top:0px;border-left:1px "
        "outset #dddddd;border-right:1px outset #cccccc}QToolButton:checked{border-left:1px inset "
        "#dddddd;border-right:1px inset #cccccc}"));
    setFixedHeight(25);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_stop = textButton(this, QStringLiteral("Stop"), QStringLiteral(":/resources/images/stop.png"), 75);
    m_capture = textButton(this, QStringLiteral("Capture"), QStringLiteral(":/resources/images/snapshot.png"), 80);
    m_record = textButton(this, QStringLiteral("Record"), QStringLiteral(":/resources/images/unrecord.png"), 75);
    m_record->setCheckable(true);
    m_audio = textButton(this, QStringLiteral("Audio"), QStringLiteral(":/resources/images/audio.png"), 75);
    m_audio->setCheckable(true);
    m_volume = new QToolButton(this);
    m_volume->setFixedSize(15, 25);
    // setMenu does not take ownership, so the unique_ptr keeps the menu alive for as long as the
    // bar.
    m_voice = std::make_unique<CVoiceControl>();
    m_volume->setMenu(m_voice.get());
    m_volume->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* button : {m_stop, m_capture, m_record, m_audio, m_volume})
        layout->addWidget(button);
    layout->addStretch();

    m_splitGroup = new QActionGroup(this);
    // Exclusive across the six buttons and the More menu: choosing 25 there unchecks the split
    // chosen on a button.
    m_splitGroup->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        auto* action = new QAction(QString::number(kButtonSplits[i]), this);
        action->setCheckable(true);
        action->setData(kButtonSplits[i]);
        m_splitGroup->addAction(action);
        auto* button = new QToolButton(this);
        button->setFixedSize(41, 25);
        button->setCheckable(true);
        // The pictures are numbered by position, not by tile count: 9 tiles is at index 4 and uses
        // button5.
        button->setStyleSheet(
            QStringLiteral("QToolButton{background-image:url(:/resources/images/button%1 normal.png)}"
                           "QToolButton:checked{background-image:url(:/resources/images/button%1 press.png)}")
                .arg(i + 1));
        button->setDefaultAction(action);
        // setDefaultAction copies the action's number into the button's text, so the text can only
        // be cleared after it.
        button->setText(QString());
        m_splitButtons.append(button);
        layout->addWidget(button);
    }
    m_more = new QToolButton(this);
    m_more->setFixedSize(50, 25);
    m_more->setText(QStringLiteral("More"));
    m_more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator {image: None;}"));
    m_moreMenu = new QMenu(m_more);
    for (int tiles : kMoreSplits) {
        QAction* action = m_moreMenu->addAction(QString::number(tiles));
        action->setCheckable(true);
        action->setData(tiles);
        m_splitGroup->addAction(action);
    }
    m_more->setMenu(m_moreMenu);
    m_more->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(m_more);

    // The group emits triggered when the operator activates an action, not on setChecked, so
    // SetShowWndNo does not ask for a page change.
    connect(m_splitGroup, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    // The volume button is left out: a click on it only opens its menu.
    for (QToolButton* button : {m_stop, m_capture, m_record, m_audio})
        connect(button, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
}

// Defined here because the unique_ptr needs the complete CVoiceControl, which the header only
// forward declares.
CMonitorToolBar::~CMonitorToolBar() = default;

// Relies on m_splitButtons being filled in the order of kButtonSplits; 25 and 36 have no button
// and give null.
QToolButton* CMonitorToolBar::splitButton(int tiles) const
{
    for (int i = 0; i < 6; ++i)
        if (kButtonSplits[i] == tiles)
            return m_splitButtons[i];
    return nullptr;
}

// Searches the group rather than the buttons, so it also finds the menu's 25 and 36.
QAction* CMonitorToolBar::splitAction(int tiles) const
{
    for (QAction* action : m_splitGroup->actions())
        if (action->data().toInt() == tiles)
            return action;
    return nullptr;
}

// The split buttons and the More menu stay usable, since they do not depend on a tile.
void CMonitorToolBar::setButtonsEnabled(bool enabled)
{
    for (QToolButton* button : {m_stop, m_capture, m_record, m_audio, m_volume})
        button->setEnabled(enabled);
}

// Shows the split now in use. m_checked remembers the button marked last so that the next call can
// release it: going from 9 to 25 unchecks the 9 button, checks the menu's 25 and leaves m_checked
// null, as 25 has no button.
void CMonitorToolBar::SetShowWndNo(int nNum)
{
    if (m_checked)
        m_checked->setChecked(false);
    m_checked = nullptr;
    QAction* action = splitAction(nNum);
    if (!action) {
        // A count without a split unchecks the group's choice too.
        if (QAction* current = m_splitGroup->checkedAction())
            current->setChecked(false);
        return;
    }
    action->setChecked(true);
    if (QToolButton* button = splitButton(nNum)) {
        button->setChecked(true);
        m_checked = button;
    }
}

void CMonitorToolBar::onFrameButtonClick(QAction* action)
{
    // The tile count travels in the action's data, because the visible text is only a label.
    if (action)
        emit changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    // sender() is set only while a signal calls this slot; a direct call matches no button and
    // emits nothing. Record and Audio have already flipped their check mark by now, and
    // setWndBtnState can correct it if the request fails.
    QObject* from = sender();
    if (from == m_stop)
        emit wndBtnClicked(Btn_Stop);
    else if (from == m_record)
        emit wndBtnClicked(Btn_Record);
    else if (from == m_capture)
        emit wndBtnClicked(Btn_Capture);
    else if (from == m_audio)
        emit wndBtnClicked(Btn_Audio);
}

// Any nonzero state checks the button. Stop and Capture have no lasting state, so other types are
// ignored.
void CMonitorToolBar::setWndBtnState(Btn_Type_EX btnType, int nState)
{
    if (btnType == Btn_Record)
        m_record->setChecked(nState != 0);
    else if (btnType == Btn_Audio)
        m_audio->setChecked(nState != 0);
}
