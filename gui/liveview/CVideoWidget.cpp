/*
 * Ties a render area, a tool bar and a border into one tile and passes events between the area and
 * the video window manager. Mouse and PTZ events of the area arrive in slots, which send them on
 * as signals with the tile's handle added. Titles and messages come the other way, through a
 * signal the tile connects to its own virtual slot, so a subclass can replace the handling.
 * Whether the tile is active or plays is not stored here but read from the manager's layout model,
 * so showState must be called after a change. The bar's contents are worked out anew by fitBar
 * whenever the name, the width or a control changes.
 */
#include "liveview/CVideoWidget.h"

#include "liveview/CTileTitle.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/CSkin.h"
#include "widgets/CStablePaletteStyle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kSelectedColour = 22;
constexpr int kUnselectedColour = 23;
// What the title claims before any control of the bar: the whole name, or where the name is
// longer, the room of this many of its characters and an ellipsis.
constexpr int kTitleChars = 24;

// The room a control takes on the bar: what it asks for, within its limits.
int barWidthOf(const QWidget* control)
{
    // A More button that asks for 24 pixels counts as 18, its maximum width.
    return std::clamp(control->sizeHint().width(), control->minimumWidth(), control->maximumWidth());
}
} // namespace

CVideoWidget::CVideoWidget(CVideoWnd* manager, int index, int /*option*/, int areaKind)
    : QFrame(manager), m_manager(manager), m_index(index)
{
    // Both enums travel in this class's signals; Qt needs them registered to queue such a signal
    // between threads.
    qRegisterMetaType<Btn_Type_EX>("Btn_Type_EX");
    qRegisterMetaType<WndMessage_type>("WndMessage_type");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));
    m_outer = new QVBoxLayout(this);
    m_outer->setSpacing(1);
    m_outer->setContentsMargins(0, 0, 0, 0);

    m_area = new QSubWidget(this, index);
    m_area->setAreaKind(areaKind);
    QWidget* bar = m_area->toolBar();
    bar->installEventFilter(this);
    m_barLayout = new QHBoxLayout(bar);
    m_barLayout->setSpacing(10);
    m_barLayout->setContentsMargins(6, 0, 6, 0);
    // Its colour is the skin's, for the skin's bar: a fixed white could not be read on a light one.
    m_title = new CTileTitle(bar);
    m_title->setStyle(CStablePaletteStyle::instance());
    // The title takes whatever room the controls leave.
    m_barLayout->addWidget(m_title, 1);
    m_more = new QToolButton(bar);
    m_more->setObjectName(QStringLiteral("TileMoreButton"));
    m_more->setMaximumSize(18, 18);
    // The button can be reached with the Tab key, while a mouse click on it leaves the keyboard
    // focus where it was.
    m_more->setFocusPolicy(Qt::TabFocus);
    m_more->setToolTip(tr("More"));
    // Drawn light like the bar's other buttons: the skin's own arrow is dark in the light skin
    // and could not be read on the button's dark face.
    m_more->setIcon(QIcon(getSkinPath() + QStringLiteral("/buttons/tilemore.png")));
    m_moreMenu = new QMenu(m_more);
    // Popped up, not run in a loop of its own: the reports of the other tiles go on meanwhile.
    connect(m_more, &QToolButton::clicked, this, [this] {
        fillMoreMenu();
        m_moreMenu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    m_more->setStyle(CStablePaletteStyle::instance());
    m_more->hide();
    m_barLayout->addWidget(m_more);

    // The margin of one pixel leaves the tile's edge free of the render area; paintEvent draws the
    // border there.
    m_inner = new QVBoxLayout;
    m_inner->setContentsMargins(1, 1, 1, 1);
    m_inner->addWidget(m_area);
    m_outer->addLayout(m_inner);
    // Read once and kept: this is the value all the tile's signals carry, and changeShowMode of
    // the grid compares against it.
    m_handle = m_area->wndHandle();

    connect(m_area, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_area, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_area, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_area, &QSubWidget::floatingChanged, this, &CVideoWidget::slot_OnFloatingChanged);
    connect(m_area, &QSubWidget::DoubleClickVideoWidget, this, &CVideoWidget::slot_dbVideoWidget);
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);

    // A tile on its own keeps the connections above, so its titles and messages still work; its
    // signals just have no manager to go to.
    if (!manager)
        return;
    connect(m_area, &QSubWidget::sig_RectanglePoint, manager, &CVideoWnd::sig_RectanglePoint);
    connect(m_area, &QSubWidget::sig_selectRegion, manager, &CVideoWnd::sig_SelectRegion);
    connect(this, &CVideoWidget::sig_activWnd, manager, &CVideoWnd::slot_setActiveWnd);
    connect(this, &CVideoWidget::sig_OnBtnClick, manager,
            qOverload<void*, Btn_Type_EX>(&CVideoWnd::slot_OnWndBtnClicked));
    connect(this, &CVideoWidget::sig_dbWndclick, manager, &CVideoWnd::slot_dbWndClick);
    connect(this, &CVideoWidget::sig_sendPtzCommand, manager, &CVideoWnd::sig_SendPtzCommand);
    connect(this, &CVideoWidget::sig_OnMouseRightBtnClick, manager, &CVideoWnd::slot_OnRightMouseClick);
    connect(this, &CVideoWidget::sig_RectanglePoint, manager, &CVideoWnd::sig_RectanglePoint);
    connect(this, &CVideoWidget::sig_colorBtnClicked, manager, &CVideoWnd::slot_ColorBtnClicked);
    connect(this, &CVideoWidget::sig_ptzBtnClicked, manager, &CVideoWnd::slot_PtzBtnClicked);
}

CVideoWidget::~CVideoWidget() = default;

QWidget* CVideoWidget::toolBar() const
{
    return m_area->toolBar();
}
QString CVideoWidget::title() const
{
    return m_title->text();
}

bool CVideoWidget::isActive() const
{
    // Without a manager the index is -1, and the test for index >= 0 keeps that from matching an
    // active index of -1.
    const int index = m_manager ? m_manager->indexOfTile(this) : -1;
    return index >= 0 && index == m_manager->layoutModel()->activeIndex();
}

bool CVideoWidget::isPlaying() const
{
    return m_manager && m_manager->layoutModel()->isPlaying(m_manager->indexOfTile(this));
}

void CVideoWidget::refresh()
{
    m_area->update();
}
void CVideoWidget::setWndMessage(WndMessage_type type, int param, const QString& text)
{
    // Sent as a signal and not as a direct call: the connection runs the slot in the tile's own
    // thread, even if the caller is in another.
    emit sig_wndMesInfo(type, param, text);
}
void CVideoWidget::setBtnCheck(Btn_Type_EX type, bool check)
{
    emit sig_setBtnCheck(type, check);
}

void CVideoWidget::moveBar()
{
    if (isActive())
        toolBar()->move(2, 1);
}

// The order of m_barControls follows the order on the bar, and fitBar relies on it when two
// controls have the same `keep`. The layout makes the control a child of the bar; the list holds a
// plain pointer to it, so the control must live as long as the tile uses the list.
void CVideoWidget::addToBar(QWidget* control, int keep, bool wanted)
{
    control->setStyle(CStablePaletteStyle::instance());
    // The More button stays the last of the bar.
    m_barLayout->insertWidget(m_barLayout->indexOf(m_more), control);
    m_barControls.append({control, keep, wanted});
    fitBar();
}

void CVideoWidget::setBarControlWanted(QWidget* control, bool wanted)
{
    // A control that was never added matches no entry, so the call changes nothing but still fits
    // the bar again.
    for (BarControl& entry : m_barControls) {
        if (entry.control == control)
            entry.wanted = wanted;
    }
    fitBar();
}

bool CVideoWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A control's size changes with its texts and with the style sheet that polishes it.
    if (watched == toolBar() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show))
        fitBar();
    // The event is only watched, not consumed, so the bar still does its own layout.
    return QFrame::eventFilter(watched, event);
}

// Works from the controls' widths and wishes and never from what is visible now. Showing or hiding
// a control here can bring another LayoutRequest and so another pass through eventFilter; that
// pass reaches the same result, changes nothing, and the chain ends.
void CVideoWidget::fitBar()
{
    const QMargins margins = m_barLayout->contentsMargins();
    const int spacing = m_barLayout->spacing();
    const int room = toolBar()->width() - margins.left() - margins.right();
    const QString name = m_title->text();
    const QFontMetrics metrics = m_title->fontMetrics();
    // A short name claims its own width. A longer one claims at most its first 24 characters and
    // the ellipsis, so that a long name cannot push all the controls off the bar.
    const int claim = name.isEmpty()
        ? 0
        : std::min(metrics.horizontalAdvance(name), metrics.horizontalAdvance(name.left(kTitleChars) + QChar(0x2026)));
    // Points into m_barControls, which must not be changed before this function returns.
    QList<const BarControl*> wanted;
    int all = claim;
    for (const BarControl& entry : m_barControls) {
        if (entry.wanted) {
            wanted.append(&entry);
            all += spacing + barWidthOf(entry.control);
        }
    }
    QList<const QWidget*> shown;
    // Here everything fits, so no room is set aside for the More button.
    if (all <= room) {
        for (const BarControl* entry : wanted)
            shown.append(entry->control);
    } else {
        // The highest `keep` is served first; the stable sort leaves controls of equal `keep` in
        // bar order.
        std::stable_sort(wanted.begin(), wanted.end(),
                         [](const BarControl* a, const BarControl* b) { return a->keep > b->keep; });
        // The More button is paid for before any control. Take a tile 200 wide: the bar is 196 and
        // the room 184. A claim of 80 and three controls of 30 need 200, which is too much.
        // Starting from 80 + 10 + 18 = 108, the first control brings it to 148, the second would
        // make 188, so one stays on the bar and two go into the menu.
        int used = claim + spacing + barWidthOf(m_more);
        for (const BarControl* entry : wanted) {
            const int width = spacing + barWidthOf(entry->control);
            // The loop goes on after a control that does not fit, so a narrower one of lower
            // `keep` may still find room.
            if (used + width <= room) {
                shown.append(entry->control);
                used += width;
            }
        }
    }
    bool dropped = false;
    for (const BarControl& entry : m_barControls) {
        const bool show = entry.wanted && shown.contains(entry.control);
        entry.control->setVisible(show);
        // A control that is not wanted does not count as dropped; the More button appears only for
        // wanted ones.
        dropped = dropped || (entry.wanted && !show);
    }
    m_more->setVisible(dropped);
}

// Filled anew at each click on More, so check marks and texts are those of that moment. Tool
// buttons and combo boxes get an entry, other kinds of widget do not.
void CVideoWidget::fillMoreMenu()
{
    m_moreMenu->clear();
    for (const BarControl& entry : std::as_const(m_barControls)) {
        // isVisibleTo asks whether the control would show if the bar did, so the answer does not
        // depend on the bar itself being visible.
        if (!entry.wanted || entry.control->isVisibleTo(toolBar()))
            continue;
        if (auto* button = qobject_cast<QToolButton*>(entry.control)) {
            // Named, without the bar's pictures: those are drawn for the bar, not for a menu of
            // the skin's colours; a check mark shows what is on.
            QAction* action = m_moreMenu->addAction(button->toolTip());
            action->setCheckable(button->isCheckable());
            action->setChecked(button->isChecked());
            // The hidden button is clicked itself: it toggles if it is checkable, and whatever is
            // connected to it runs as if it had been pressed on the bar.
            connect(action, &QAction::triggered, button, &QToolButton::click);
        } else if (auto* box = qobject_cast<QComboBox*>(entry.control)) {
            QMenu* choices = m_moreMenu->addMenu(box->toolTip());
            for (int i = 0; i < box->count(); ++i) {
                QAction* action = choices->addAction(box->itemText(i));
                action->setCheckable(true);
                action->setChecked(i == box->currentIndex());
                // The choice goes through the box, so its currentIndexChanged fires as usual;
                // choosing the entry already checked leaves the index as it is and fires nothing.
                // The box as context ends the connection with the box.
                connect(action, &QAction::triggered, box, [box, i] { box->setCurrentIndex(i); });
            }
        }
    }
}

void CVideoWidget::showTitle(const QString& text)
{
    m_title->setName(text);
    // The title's claim depends on the name, so a new name can move controls into or out of the
    // More menu.
    fitBar();
}

void CVideoWidget::setMouseMode(int mode)
{
    m_area->setMouseMode(mode);
}
bool CVideoWidget::isZoomMode() const
{
    return m_area->isZoomMode();
}
void CVideoWidget::setKeepProportion(bool keep)
{
    m_area->setKeepProportion(keep);
}
void CVideoWidget::setRatio(double ratio)
{
    m_area->setRatio(ratio);
}
void CVideoWidget::setNativeRatio(double ratio)
{
    m_area->setNativeRatio(ratio);
}
void CVideoWidget::setFollowRatio(bool follow)
{
    m_area->setFollowRatio(follow);
}
bool CVideoWidget::isFloating() const
{
    return m_area->isFloating();
}
QRect CVideoWidget::frameGeometry(QPoint* globalTopLeft) const
{
    return m_area->frameGeometry(globalTopLeft);
}
void CVideoWidget::cover(const QString& text)
{
    m_area->cover(text);
}
void CVideoWidget::uncover()
{
    m_area->uncover();
}
void CVideoWidget::zoomRect(int* left, int* top, int* right, int* bottom) const
{
    m_area->zoomRect(left, top, right, bottom);
}
void CVideoWidget::setZoomRect(int left, int top, int right, int bottom)
{
    m_area->setZoomRect(left, top, right, bottom);
}

void CVideoWidget::showState()
{
    m_area->showState();
    // Repaints only a ring two pixels wide, which covers the border. In a tile of 100 by 80 the
    // inner 96 by 76 are left alone, so a change of the active tile does not redraw the picture.
    const QRegion ring = QRegion(rect()) - QRegion(rect().adjusted(2, 2, -2, -2));
    update(ring);
}

// Drops are accepted by the video frame and not by the tile, so the filter of setDropFilter is put
// on that frame too.
void CVideoWidget::setDropEnabled(bool on)
{
    m_area->videoFrame()->setAcceptDrops(on);
}
void CVideoWidget::setDropFilter(QObject* filter)
{
    // The filter sees all events of the frame, not just drops. A second call adds a filter; the
    // first stays installed.
    m_area->videoFrame()->installEventFilter(filter);
}
// The base tile shows nothing for this mode; a subclass can override it.
void CVideoWidget::showFishEyeMode(bool, int) {}
void CVideoWidget::setTitle(const QString& text)
{
    showTitle(text);
}

void CVideoWidget::setSubFloating(bool floating)
{
    m_area->setFloating(floating);
}
void CVideoWidget::slot_onMousePress(QSubWidget*)
{
    emit sig_activWnd(m_handle);
}
void CVideoWidget::slot_OnMouseRightClick()
{
    // The tile is made active first, so that the manager already has it as the active one when the
    // right click arrives.
    emit sig_activWnd(m_handle);
    emit sig_OnMouseRightBtnClick(m_handle);
}
void CVideoWidget::slot_dbVideoWidget()
{
    emit sig_dbWndclick(m_handle);
}
void CVideoWidget::slot_sendPtzCommand(int command, int type)
{
    emit sig_sendPtzCommand(m_handle, command, type);
}
void CVideoWidget::slot_RectanglePoint(QPoint start, QPoint cur)
{
    emit sig_RectanglePoint(m_handle, start, cur);
}
void CVideoWidget::slot_OnFloatingChanged(bool floating)
{
    emit floatingChanged(m_handle, floating);
}
void CVideoWidget::slot_OnChangeProtortion(int choice)
{
    // Same order as for a right click: activate, then report the choice. The focus then goes to
    // the tile, away from the control that was used.
    emit sig_activWnd(m_handle);
    emit sig_ChangeProtortion(m_handle, choice);
    setFocus(Qt::OtherFocusReason);
}
void CVideoWidget::slot_OnChangeFishMode(int index)
{
    emit sig_activWnd(m_handle);
    emit sig_ChangeFishMode(m_handle, index);
    setFocus(Qt::OtherFocusReason);
}
// Empty in the base tile. The connection in the constructor calls the override of a subclass.
void CVideoWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}
void CVideoWidget::slot_resetWnd()
{
    m_area->clearMouseMode();
    // An empty name claims no room, so controls may come back from the More menu.
    showTitle(QString());
}
void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int, QString text)
{
    // Types other than these two are ignored here, and the number is not used; an override that
    // handles more has to pass these two on to keep the title and the message working.
    if (type == Msg_Title)
        showTitle(text);
    else if (type == Msg_Text)
        m_area->setMessage(text);
}

void CVideoWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The state is read at paint time, so the colour is right only after a repaint; showState asks
    // for one.
    painter.setPen(getSkinColor(isActive() ? kSelectedColour : kUnselectedColour));
    // A one-pixel pen draws one pixel beyond the rectangle's width and height. In a tile 100 wide
    // the rectangle of 99 covers the pixels 0 to 99; without the -1 the right and bottom lines
    // would fall outside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CVideoWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The bar follows the tile's width, less 4 pixels; qMax keeps the width at 1 or more in a very
    // narrow tile. This must come before fitBar, which reads the bar's new width.
    toolBar()->setFixedSize(qMax(1, width() - 4), toolBar()->height());
    fitBar();
}

void CVideoWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    reattachArea();
}

void CVideoWidget::reattachArea()
{
    // Puts an area that is no longer floating back into the tile. The index test keeps an area
    // that is still in the layout from being added twice.
    if (!m_area->isFloating() && m_inner->indexOf(m_area) < 0)
        m_inner->addWidget(m_area);
}

void CVideoWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Hidden explicitly, so the bar does not come back by itself when the tile is shown again.
    toolBar()->hide();
}
