/*
 * Runs the tab strip at the top of a program window, together with its skin, update, About and
 * window buttons. A tab is held in m_tabs by function id and in m_order by place; layoutTabs()
 * splits m_order into m_visible and m_hidden and has to run after a change of tabs, current tab or
 * width. setCurrentIndex() moves the check mark and lays the strip out again, while the
 * selectedFunction signal asks the window to show the page. The dialogs are shared by all bars and
 * must be set before a bar is built, because the constructor looks for the About dialog.
 */
#include "shell/CMainTabBar.h"

#include "CDataFile.h"
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CAppVersionInfo.h"
#include "widgets/CDropWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneMainWidget.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSkin.h"
#include "ground/ILiveViewPage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QSignalMapper>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// A function-local static is built at the first call, so setDialogs() does not depend on the order
// in which other statics are initialised.
CMainTabBar::sDialogs& dialogs()
{
    static CMainTabBar::sDialogs s_dialogs;
    return s_dialogs;
}

QToolButton* iconButton(QWidget* parent, const char* name, const QString& image, QSize size, QSize iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setIcon(skinIcon(image));
    button->setIconSize(iconSize);
    return button;
}

} // namespace

// The whole set is replaced, so a later call that leaves a dialog out removes it. A new question
// takes effect at once, but a bar built without an About dialog does not gain the button
// afterwards.
void CMainTabBar::setDialogs(const sDialogs& value)
{
    dialogs() = value;
}

CMainTabBar::CMainTabBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainTabBar"));
    setAcceptDrops(true);
    m_group = new QButtonGroup(this);
    // Checking one tab unchecks the one before, which is why checkedId() can serve as the id of
    // the current tab.
    m_group->setExclusive(true);

    m_layout = new QHBoxLayout(this);
    // The 90 pixels on the right hold the window buttons that resizeEvent() places by hand: 3 * 25
    // wide plus 5 from the edge make 80, which leaves 10 spare.
    m_layout->setContentsMargins(0, 5, 90, 0);
    m_layout->setSpacing(0);

    const QString logoPath = getSkinPath() + QStringLiteral("/logos/logo_top_main.png");
    const QPixmap logo(logoPath);
    m_logo = new QFrame(this);
    m_logo->setObjectName(QStringLiteral("MainLogo"));
    if (!logo.isNull()) {
        m_logo->setFixedSize(logo.size());
        // Through the frame's own style sheet: the skin's sheet gives every widget its window
        // colour, which would paint over a palette brush and leave only the logo's shape.
        m_logo->setStyleSheet(
            QStringLiteral("QFrame#MainLogo { border-image: url(\"%1\"); background: transparent; }").arg(logoPath));
        m_logo->setMask(logo.mask());
    } else {
        // Without a logo the frame stays in the layout with no size, since layoutTabs() finds the
        // place of the first tab by the frame's index.
        m_logo->setFixedSize(0, 0);
    }
    m_layout->addWidget(m_logo);

    // Takes up the free width, so that tabs stay on the left and buttons on the right.
    m_spacer = new QWidget(this);
    m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->addWidget(m_spacer);

    m_btnHidenTabs = iconButton(this, "BtnHidenTabs", QStringLiteral("buttons/arrowdown.png"), {20, 40}, {20, 20});
    m_btnHidenTabs->hide();
    m_layout->addWidget(m_btnHidenTabs);
    m_btnUpdate = iconButton(this, "BtnUpdate", QStringLiteral("buttons/update.png"), {22, 22}, {20, 20});
    m_btnUpdate->setToolTip(tr("Application of a new version is released, click to download"));
    m_btnUpdate->hide();
    m_layout->addWidget(m_btnUpdate);
    auto* gap = new QFrame(this);
    gap->setFixedSize(15, 20);
    m_layout->addWidget(gap);
    m_btnSkin = iconButton(this, "BtnSkin", QStringLiteral("buttons/skin.png"), {20, 20}, {18, 18});
    m_btnSkin->setToolTip(tr("Change skin"));
    m_btnSkin->setVisible(CAppSettings::getShowTheme());
    m_layout->addWidget(m_btnSkin);
    // m_btnAbout stays null unless both conditions hold.
    if (QFile::exists(CAppPaths::programFile(QStringLiteral("version.txt"))) && dialogs().about) {
        m_btnAbout = new QToolButton(this);
        m_btnAbout->setObjectName(QStringLiteral("BtnAbout"));
        m_btnAbout->setText(tr("About"));
        m_layout->addWidget(m_btnAbout);
        connect(m_btnAbout, &QToolButton::clicked, this, &CMainTabBar::onAbout);
    }

    // The window buttons lie over the right margin the layout leaves free.
    m_btnMin = iconButton(this, "BtnMin", QStringLiteral("buttons/sys_min.png"), {25, 25}, {18, 18});
    m_btnMax = iconButton(this, "BtnMax", QStringLiteral("buttons/sys_max.png"), {25, 25}, {18, 18});
    m_btnMax->setCheckable(true);
    m_btnMax->setToolTip(tr("Max"));
    m_btnClose = iconButton(this, "BtnClose", QStringLiteral("buttons/sys_cls.png"), {25, 25}, {18, 18});
    for (QToolButton* button : {m_btnMin, m_btnMax, m_btnClose})
        button->raise();
    connect(m_btnMin, &QToolButton::clicked, this, &CMainTabBar::onMinimal);
    connect(m_btnMax, &QToolButton::clicked, this, &CMainTabBar::onMaxNormal);
    connect(m_btnClose, &QToolButton::clicked, this, &CMainTabBar::onClose);

    m_tabMapper = new QSignalMapper(this);
    m_skinMapper = new QSignalMapper(this);
    // idClicked comes from clicks and not from setChecked(), so setCurrentIndex() can be called
    // from a selectedFunction handler without starting another round.
    connect(m_group, &QButtonGroup::idClicked, this, &CMainTabBar::selectedFunction);
    connect(m_btnHidenTabs, &QToolButton::clicked, this, &CMainTabBar::onShowHidenTab);
    // For a choice in the overflow menu the slots run in the order of connection: the tab is first
    // brought into the strip, then its page is asked for.
    connect(m_tabMapper, &QSignalMapper::mappedInt, this, &CMainTabBar::setCurrentIndex);
    connect(m_tabMapper, &QSignalMapper::mappedInt, this, &CMainTabBar::selectedFunction);
    connect(m_skinMapper, &QSignalMapper::mappedString, this, &CMainTabBar::onSelectSkin);
    connect(m_btnUpdate, &QToolButton::clicked, this, &CMainTabBar::updateApp);
    connect(m_btnUpdate, &QToolButton::clicked, this, &CMainTabBar::onUpdate);
    connect(m_btnSkin, &QToolButton::clicked, this, &CMainTabBar::onSkin);
}

// "Remote Device Log" has 17 characters and its first blank from index 5 on is at 6, so the result
// is "Remote", a line break and " Device Log", with the blank kept. "Tour Configuration" has its
// only blank at index 4 and stays on one line, with twoLines false.
QString CMainTabBar::tabText(const QString& name, bool* twoLines)
{
    QString text = name;
    *twoLines = false;
    if (text.size() >= 16) {
        for (int i = 5; i < text.size(); ++i) {
            if (text.at(i).isSpace()) {
                text.insert(i, QLatin1Char('\n'));
                *twoLines = true;
                // The loop must end here: the insertion moves the blank to i + 1, where the next
                // pass would find it and break the line again, without end.
                break;
            }
        }
    }
    return text;
}

// The overflow button is left out of the sum because layoutTabs() subtracts it only when it is
// needed. On a narrow strip the result can be negative, and then no tab but the current one fits.
int CMainTabBar::roomForTabs() const
{
    // Everything of the strip but the tabs and the stretch keeps its own width.
    const QMargins margins = m_layout->contentsMargins();
    int taken = margins.left() + margins.right();
    for (int index = 0; index < m_layout->count(); ++index) {
        QWidget* widget = m_layout->itemAt(index)->widget();
        if (!widget || widget == m_spacer || widget == m_btnHidenTabs || qobject_cast<CMainTab*>(widget)
            || widget->isHidden())
            continue;
        // A plain QFrame such as the 15-pixel gap has no width in its size hint, so its actual
        // width counts instead.
        taken += widget->sizeHint().width() > 0 ? std::max(widget->sizeHint().width(), widget->minimumWidth())
                                                : widget->width();
    }
    return width() - taken;
}

void CMainTabBar::layoutTabs()
{
    // Which tabs fit: the current one always, the others in their order while there is room.
    // Hidden tabs wait in the overflow menu; a tab that comes back takes its own place again.
    const auto widthOf = [](CMainTab* tab) {
        // The skin's style sheet gives a tab its size: measured as it will be shown.
        tab->ensurePolished();
        return std::max(tab->sizeHint().width(), tab->minimumWidth());
    };
    // With no tab checked currentId() is -1, the lookup gives null and no room is set aside.
    CMainTab* current = m_tabs.value(currentId());
    int total = 0;
    for (CMainTab* tab : std::as_const(m_order))
        total += widthOf(tab);
    int room = roomForTabs();
    const bool overflow = total > room;
    if (overflow)
        room -= m_btnHidenTabs->width();
    // The current tab's width is set aside before the loop, so that tabs standing in front of it
    // cannot use it up.
    if (current)
        room -= widthOf(current);
    m_visible.clear();
    m_hidden.clear();
    // Example: room 500, overflow button 20, tabs of 100 (current), 250, 200 and 80. The total of
    // 630 overflows, which leaves 480, and 380 after the current tab. The 250 fits and leaves 130,
    // the 200 is hidden, and the 80 still fits. A narrow tab can therefore be shown while a wider
    // one before it waits in the menu.
    for (CMainTab* tab : std::as_const(m_order)) {
        if (tab == current || !overflow) {
            m_visible.append(tab);
            continue;
        }
        if (widthOf(tab) <= room) {
            room -= widthOf(tab);
            m_visible.append(tab);
        } else {
            m_hidden.append(tab);
        }
    }
    // All tabs leave the layout and the visible ones go back in behind the logo, which puts a
    // returning tab at its place in m_order and not at the end.
    int index = m_layout->indexOf(m_logo) + 1;
    for (CMainTab* tab : std::as_const(m_order))
        m_layout->removeWidget(tab);
    for (CMainTab* tab : std::as_const(m_visible)) {
        m_layout->insertWidget(index++, tab);
        tab->show();
    }
    for (CMainTab* tab : std::as_const(m_hidden))
        tab->hide();
    updateHiddenButton();
}

// The base hint is the layout's minimum, which counts the shown tabs, so their minimum widths are
// taken off again: 600 with tabs of 120 and 150 gives 330. Otherwise the window could not be made
// narrow enough for layoutTabs() to hide a tab.
QSize CMainTabBar::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    for (const CMainTab* tab : m_visible)
        least.rwidth() -= tab->minimumSizeHint().width();
    least.rwidth() = std::max(0, least.width());
    return least;
}

void CMainTabBar::updateHiddenButton()
{
    m_btnHidenTabs->setVisible(!m_hidden.isEmpty());
}

// An id that already has a tab keeps its old text, icon and page, and is only made current. No
// selectedFunction is emitted, so a caller that wants the page shown must see to that itself.
int CMainTabBar::addTab(const QString& tabName, const QIcon& icon, bool bClose, QWidget* grabWidget, int id)
{
    if (!m_tabs.contains(id)) {
        bool twoLines = false;
        const QString text = tabText(tabName, &twoLines);
        auto* tab = new CMainTab(this);
        connect(tab, &CMainTab::dropWidget, this, &CMainTabBar::dropWidget);
        connect(tab, &CMainTab::closed, this, &CMainTabBar::onClosed);
        tab->setTabInfo(sTabInfo{id, text, icon, bClose, grabWidget}, twoLines);
        if (bClose)
            tab->setToolTip(tr("Drag Out of the window"));
        tab->show();
        // The function id doubles as the button's id in the group, so idClicked and checkedId()
        // deliver function ids directly.
        m_group->addButton(tab->button(), id);
        m_tabs.insert(id, tab);
        // Home first; every closable tab right after Home, newest first.
        if (bClose && !m_order.isEmpty())
            m_order.insert(1, tab);
        else
            m_order.prepend(tab);
    }
    setCurrentIndex(id);
    return id;
}

void CMainTabBar::setCurrentIndex(int id)
{
    CMainTab* tab = m_tabs.value(id);
    if (!tab)
        return;
    tab->button()->setChecked(true);
    // Laid out after the check, because layoutTabs() reserves room for the checked tab. This is
    // how a hidden tab gets into the strip.
    layoutTabs();
}

// For selections made by the program: the group reports clicks only, so the signal has to be sent
// here.
void CMainTabBar::activateTab(int id)
{
    setCurrentIndex(id);
    emit selectedFunction(id);
}

// With release the window manager is told that the page is closed; without it the tab goes but the
// page stays taken, as when it moved to another window. An unknown id emits no signal.
void CMainTabBar::removeTab(int id, bool release)
{
    if (release)
        CFuncWidgetManager::instance()->setPreviewPageClosed(id);
    CMainTab* tab = m_tabs.take(id);
    if (!tab) {
        updateHiddenButton();
        return;
    }
    tab->hide();
    // The tab has to be out of the group and out of m_order before layoutTabs() runs, or it would
    // be laid out again, possibly as the current tab.
    m_group->removeButton(tab->button());
    m_layout->removeWidget(tab);
    m_order.removeOne(tab);
    m_visible.removeOne(tab);
    m_hidden.removeOne(tab);
    layoutTabs();
    if (m_tabs.isEmpty()) {
        emit tabIsEmpty();
    } else if (!m_visible.isEmpty()) {
        // Whichever tab was removed, the first one left in the strip becomes current and its page
        // is asked for.
        const int first = m_tabs.key(m_visible.first(), 0);
        setCurrentIndex(first);
        emit selectedFunction(first);
    }
    updateHiddenButton();
}

QList<int> CMainTabBar::visibleTabs() const
{
    QList<int> ids;
    for (CMainTab* tab : m_visible)
        ids.append(tab->tabInfo().id);
    return ids;
}

QList<int> CMainTabBar::hiddenTabs() const
{
    QList<int> ids;
    for (CMainTab* tab : m_hidden)
        ids.append(tab->tabInfo().id);
    return ids;
}

int CMainTabBar::currentId() const
{
    return m_group->checkedId();
}

// The signal must carry the tab's main button, the one in the group. For a button outside the
// group, such as the close button, id() gives -1 and no tab is found.
void CMainTabBar::onClosed(QToolButton* button)
{
    removeTab(m_group->id(button), true);
}

QMenu* CMainTabBar::buildHiddenTabMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself. Its actions and their mappings go
    // with it, and each call builds a new menu from the present m_hidden.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (CMainTab* tab : std::as_const(m_hidden)) {
        const sTabInfo info = tab->tabInfo();
        QAction* action = menu->addAction(info.icon, info.text);
        connect(action, &QAction::triggered, m_tabMapper, qOverload<>(&QSignalMapper::map));
        m_tabMapper->setMapping(action, info.id);
    }
    return menu;
}

void CMainTabBar::onShowHidenTab()
{
    QMenu* menu = buildHiddenTabMenu();
    menu->popup(m_btnHidenTabs->mapToGlobal(m_btnHidenTabs->rect().bottomLeft() - QPoint(40, 0)));
}

void CMainTabBar::recordPreviewPages()
{
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    CGlobalData* data = CGlobalData::instance();
    for (int page = 0; page < CFuncWidgetManager::kPreviewPages; ++page) {
        const bool open = manager->isPreviewPageOpen(page);
        // Closed pages are written too, which clears a mark left by an earlier call.
        data->setPreviewPageOpen(page, open);
        if (!open)
            continue;
        // Only a page that implements ILiveViewPage can tell its window count; for another one, or
        // for null, the count in the global data is left as it was.
        if (auto* live = dynamic_cast<ILiveViewPage*>(manager->getWidget(CFuncWidgetManager::FuncLiveView1 + page)))
            data->setPreviewPageWndCount(page, live->getWindowMode());
    }
}

// The skin's name as the operator reads it; the folder's name stays the stored key. A skin
// folder this program does not know is shown by its folder's name.
QString CMainTabBar::skinTitle(const QString& skin)
{
    if (skin == QLatin1String("default"))
        return tr("Dark");
    if (skin == QLatin1String("light"))
        return tr("Light");
    return skin;
}

void CMainTabBar::onSkin()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString current = CAppSettings::getTheme();
    // Each folder under "skin" becomes an entry, so a skin is added by adding its folder.
    const QStringList skins =
        QDir(CAppPaths::programFile(QStringLiteral("skin"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& skin : skins) {
        QAction* action = menu->addAction(skinTitle(skin));
        if (skin == current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        connect(action, &QAction::triggered, m_skinMapper, qOverload<>(&QSignalMapper::map));
        // The folder's name is mapped and not the translated title, because onSelectSkin() stores
        // it as the theme.
        m_skinMapper->setMapping(action, skin);
    }
    menu->popup(QCursor::pos());
}

void CMainTabBar::onSelectSkin(const QString& name)
{
    if (name == CAppSettings::getTheme())
        return;
    // Stored before the question, so the new skin is kept even if the operator declines the
    // restart. The answer is the index of the button: 0 is Yes.
    CAppSettings::setTheme(name);
    if (!dialogs().question)
        return;
    const int answer =
        dialogs().question(QApplication::activeWindow(), tr("Prompt"),
                           tr("Do you want to restart this application immediately?"), {tr("Yes"), tr("No")});
    if (answer != 0)
        return;
    restartApplication();
}

// The open pages are noted first, so that the preview list is saved from their present state.
// Without a settings folder, or with ResumePreview unset or false, the list is not saved.
void CMainTabBar::restartApplication()
{
    recordPreviewPages();
    const QString userFolder = CAppPaths::loggedInSettingsFolder();
    if (!userFolder.isEmpty()) {
        const bool resume =
            QSettings(CDataFile::SettingsFileName(userFolder + QStringLiteral("/config.ini")), QSettings::IniFormat)
                .value(QStringLiteral("Monitor/ResumePreview"), false)
                .toBool();
        if (resume)
            CGlobalData::instance()->savePreview(userFolder);
    }
    // The run ends here without the main window's close: its logout row is written here.
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->writeLogoutLog();
    // exit() only tells the event loop to end, so the code that called this still runs to its own
    // end.
    QApplication::exit(kRestartExitCode);
}

void CMainTabBar::onUpdate()
{
    CAppVersionInfo::instance()->startUpdater();
}

void CMainTabBar::setUpdateAvailable(bool available)
{
    m_btnUpdate->setVisible(available);
}

void CMainTabBar::onAbout()
{
    if (dialogs().about)
        dialogs().about(window());
}

void CMainTabBar::onClose()
{
    // The window's own close does what ends the run (the main window's); here only the pages
    // of this window's tabs are released.
    const QList<int> ids = m_tabs.keys();
    // closeByOperator() marks the close as the operator's, so that the main window asks about
    // running recordings. Another kind of window is simply closed.
    auto* mainWindow = qobject_cast<COrvaneMainWidget*>(window());
    if (!(mainWindow ? mainWindow->closeByOperator() : window()->close()))
        return; // the operator kept the program running
    // Released only after the close went through, since a refused close leaves the tabs and their
    // pages in use. The ids were copied beforehand, so this does not depend on what closing does
    // to the tabs.
    for (int id : ids)
        CFuncWidgetManager::instance()->setPreviewPageClosed(id);
}

// Maximising is a plain change of geometry and not Qt's window state, so m_maximized is the only
// record of it and m_normalGeometry, taken before the change, the only way back.
void CMainTabBar::onMaxNormal()
{
    QWidget* top = window();
    if (m_maximized) {
        top->setGeometry(m_normalGeometry);
        m_btnMax->setIcon(skinIcon(QStringLiteral("buttons/sys_max.png")));
        m_btnMax->setToolTip(tr("Max"));
    } else {
        m_normalGeometry = top->geometry();
        QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
        if (screen)
            top->setGeometry(screen->availableGeometry());
        m_btnMax->setIcon(skinIcon(QStringLiteral("buttons/sys_normal.png")));
        m_btnMax->setToolTip(tr("Normal"));
    }
    m_maximized = !m_maximized;
    // Set outright, because a click has already toggled the checkable button but a double click on
    // the strip or a call from the program has not.
    m_btnMax->setChecked(m_maximized);
    emit maximizedChanged(m_maximized);
}

void CMainTabBar::onMinimal()
{
    window()->showMinimized();
}

void CMainTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, getSkinColor(SkinMainTitleBackBegin));
    gradient.setColorAt(1, getSkinColor(SkinMainTitleBackEnd));
    painter.fillRect(rect(), gradient);
}

void CMainTabBar::resizeEvent(QResizeEvent* event)
{
    layoutTabs();
    // In a strip 1000 wide the close button lands at x 970, maximise at 945 and minimise at 920,
    // all inside the right margin that starts at 910.
    int x = width() - 5;
    for (QToolButton* button : {m_btnClose, m_btnMax, m_btnMin}) {
        x -= button->width();
        button->move(x, 5);
    }
    QWidget::resizeEvent(event);
}

// The source of a tab drag is the tab and not its bar, so this bar's own tabs are accepted as
// well; dropEvent() tells them apart.
void CMainTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (CTabMimeData::sourceOf(event) != this)
        event->accept();
}

void CMainTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (CTabMimeData::sourceOf(event) != this)
        event->accept();
}

// The drop action goes back to the tab the drag came from, where a plain move or no action opens a
// window of its own. Link and target move are set here so that this does not happen after a drop
// on a bar.
void CMainTabBar::dropEvent(QDropEvent* event)
{
    auto* tab = qobject_cast<CMainTab*>(CTabMimeData::sourceOf(event));
    if (tab && CDropWidget::isTabDrag(event, this)) {
        if (tab->parent() == this) {
            event->setDropAction(Qt::LinkAction); // its own tab: nothing moves
        } else {
            event->setDropAction(Qt::TargetMoveAction);
            m_droppedTab = tab;
            // Set before the signal, because the window's onDropWidget() checks hasDropped() when
            // the type is 1.
            m_dropped = true;
            emit dropWidget(tab->tabInfo(), 1);
        }
    }
    event->accept();
}

// No move starts while the strip counts as maximised, so the window goes on filling the screen
// until onMaxNormal() restores it. windowHandle() is null until the native window exists.
void CMainTabBar::mousePressEvent(QMouseEvent* event)
{
    // The strip is the window's title bar: dragging it moves a frameless window.
    if (event->button() == Qt::LeftButton && !m_maximized && window()->windowHandle())
        window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void CMainTabBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        onMaxNormal();
    QWidget::mouseDoubleClickEvent(event);
}
