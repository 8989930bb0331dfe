/*
 * Builds a program window from a tab strip, a stack of pages and a caption line, and ties strip
 * and stack together by function id. m_tabInfo holds what the window knows of each function; its
 * page pointer is usually filled in by onSelectedFuction(), which answers the strip, the home page
 * and requests from live-view pages. m_stackIds runs parallel to the stack, so that a page leaving
 * it can be traced back to its tab. The class serves both as the main window (m_detached is 0) and
 * as the window of a dragged-out page, and only the former asks about recordings and stops them.
 */
#include "shell/COrvaneMainWidget.h"

#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CAppVersionInfo.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalLogic.h"
#include "shell/CHomeWidget.h"
#include "shell/CMainTabBar.h"
#include "ground/CSkin.h"
#include "widgets/CMessageBox.h"
#include "widgets/CWindowPlacement.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QIcon functionIcon(const QString& file)
{
    return QIcon(getSkinPath() + QStringLiteral("/buttons/") + file);
}

} // namespace

Qt::WindowFlags COrvaneMainWidget::windowFlagsFromSettings()
{
    return CAppSettings::getHasFrame() ? Qt::WindowFlags() : Qt::WindowFlags(Qt::FramelessWindowHint);
}

COrvaneMainWidget::COrvaneMainWidget(QWidget* parent, Qt::WindowFlags flags, int detached)
    : QWidget(parent, flags), m_detached(detached)
{
    qRegisterMetaType<sTabInfo>("sTabInfo");
    setObjectName(QStringLiteral("MainWindow"));
    setMouseTracking(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("MainTop"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_tabBar = new CMainTabBar(top);
    m_tabBar->setTitle(QString());
    m_tabBar->setFixedHeight(70);
    topLayout->addWidget(m_tabBar);
    m_layout->addWidget(top);

    // Created without a parent because the window already has m_layout as its layout; addLayout()
    // takes it over.
    m_stack = new QStackedLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(m_stack);

    m_caption = new QLabel(CAppSettings::getMainCaption() + QStringLiteral("   "), this);
    m_caption->setObjectName(QStringLiteral("Licence"));
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addWidget(m_caption);

    // Must exist before any function is entered: addFunction() uses it as the page of FuncHome and
    // enterFunctions() puts its buttons on it.
    m_home = new CHomeWidget(this);
    m_home->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addFunction(CFuncWidgetManager::FuncHome, tr("Home"), functionIcon(QStringLiteral("Home.png")), true, false);
    enterFunctions();

    connect(m_tabBar, &CMainTabBar::dropWidget, this, &COrvaneMainWidget::onDropWidget);
    connect(m_tabBar, &CMainTabBar::selectedFunction, this, &COrvaneMainWidget::onSelectedFuction);
    connect(m_tabBar, &CMainTabBar::tabIsEmpty, this, &QWidget::close);
    // This is how the window learns that another window has taken one of its pages.
    connect(m_stack, &QStackedLayout::widgetRemoved, this, &COrvaneMainWidget::onWidgetRemoved);
    connect(m_home, &CHomeWidget::selectedFuction, this, &COrvaneMainWidget::onSelectedFuction);
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        connect(facade, &CLogicSignals::config, this, &COrvaneMainWidget::onConfig);

    if (m_detached == 0) {
        // The main window opens the next time as the operator left it: maximised or not.
        connect(m_tabBar, &CMainTabBar::maximizedChanged, this,
                [](bool maximized) { CAppSettings::setWindowStatus(maximized ? kStatusMaximized : kStatusNormal); });
        // Started by the main window alone; a window opened for a dragged tab would otherwise
        // start the search again.
        CFuncWidgetManager::instance()->startSearchDevice(4000, 0);
    }
}

// For the maximised state show() comes first, then onMaxNormal() notes the geometry to return to.
// It toggles, hence the test before it. A stored value that is neither maximised nor minimised
// opens the window normally.
void COrvaneMainWidget::showAsStored()
{
    switch (CAppSettings::getWindowStatus()) {
    case kStatusMaximized:
        show();
        // Through the strip's own button, which fills the screen's free area and gives the
        // geometry back on the next click.
        if (!m_tabBar->isMaximized())
            m_tabBar->onMaxNormal();
        break;
    case kStatusMinimized:
        showMinimized();
        break;
    default:
        show();
        break;
    }
}

void COrvaneMainWidget::enterFunctions()
{
    Pelk_UserInfo user;
    // Without a facade the user keeps its default values, and the two tests below work on those.
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->getLoginedUser(&user);
    const bool supervisor = user.Type == 0;
    const bool localAccount = user.accountKind == 0;

    struct sFunction {
        int id;
        const char* text;
        const char* icon;
        int panel; // -1: no home-page button
        bool entered;
    };
    // The order of the rows is the order in which buttons are handed to the home page, so the ids
    // need not ascend. The texts are only marked for translation here; tr() looks them up in the
    // loop.
    const sFunction functions[] = {
        {2, QT_TR_NOOP("Monitor(1)"), "Monitor.png", -1, true},
        {3, QT_TR_NOOP("Monitor(2)"), "Monitor.png", -1, true},
        {4, QT_TR_NOOP("Monitor(3)"), "Monitor.png", -1, true},
        {5, QT_TR_NOOP("Monitor(4)"), "Monitor.png", -1, true},
        {6, QT_TR_NOOP("Device Manager"), "DeviceManager.png", 0, true},
        {7, QT_TR_NOOP("Playback"), "PlayBack.png", 0, true},
        {8, QT_TR_NOOP("Record Settings"), "RecordSettings.png", 0, true},
        {9, QT_TR_NOOP("Log"), "Log.png", 0, true},
        {12, QT_TR_NOOP("Alarm Info"), "AlarmInfo.png", 0, true},
        {13, QT_TR_NOOP("Device Config"), "DeviceConfig.png", 1, true},
        {14, QT_TR_NOOP("Alarm Config"), "AlarmConfig.png", 1, true},
        {10, QT_TR_NOOP("Tour Config"), "TourConfig.png", 1, true},
        {15, QT_TR_NOOP("User Manager"), "UserManager.png", 1, supervisor},
        {11, QT_TR_NOOP("System Config"), "SystemConfig.png", 1, true},
        {39, QT_TR_NOOP("Map"), "Map.png", 2, true},
        {36, QT_TR_NOOP("Decoder"), "decoder.png", 2, true},
        {35, QT_TR_NOOP("Backup"), "Backup.png", 2, localAccount},
        {37, QT_TR_NOOP("Batch Upgrade"), "BatchUpgrade.png", 2, true},
    };
    // Monitor stands first among the general functions; the home page turns it into a page.
    m_home->addFunction(0, tr("Monitor"), tr("Monitor"), functionIcon(QStringLiteral("Monitor.png")),
                        CFuncWidgetManager::FuncMonitor, QString());
    for (const sFunction& function : functions) {
        // A function left out gets no entry in m_tabInfo either, so onSelectedFuction() ignores
        // its id if it is asked for by another way.
        if (!function.entered)
            continue;
        const QString text = tr(function.text);
        const QIcon icon = functionIcon(QLatin1String(function.icon));
        // Entered without a tab and without a page: both come when the function is first selected,
        // so starting the program does not build every window.
        addFunction(function.id, text, icon, false, true);
        if (function.panel >= 0)
            m_home->addFunction(function.panel, text, text, icon, function.id, QString());
    }
}

// Only the first widget that is not null is taken; later calls change nothing.
void COrvaneMainWidget::setBottomWidget(QWidget* bottom)
{
    if (!bottom || m_bottom)
        return;
    m_bottom = bottom;
    bottom->hide();
    // The strip is at index 0 and the stack at 1, so index 2 puts the widget under the pages and
    // above the caption.
    m_layout->insertWidget(2, bottom);
}

// Returns the place for the tip in screen coordinates, or an empty rectangle if there is no room
// or the tip is empty. An empty tip gives the room back. A tip of 200 x 40 needs a caption 52 high
// and indents its text by 212; in a caption of that height the tip sits 6 from the left and 6 from
// the top.
QRect COrvaneMainWidget::reserveTipRoom(const QSize& tip)
{
    constexpr int kGap = 6;
    if (tip.isEmpty()) {
        m_caption->setMinimumHeight(0);
        m_caption->setContentsMargins(0, 0, 0, 0);
        return {};
    }
    // Raised before the test below, because the layout's minimum must already include the higher
    // caption.
    m_caption->setMinimumHeight(tip.height() + 2 * kGap);
    // Only pages that can give up the height do: the window never grows for the tip.
    if (m_layout->minimumSize().height() > height()) {
        m_caption->setMinimumHeight(0);
        return {};
    }
    m_caption->setContentsMargins(tip.width() + 2 * kGap, 0, 0, 0);
    // The pages give up the height now, so the room is where the tip goes.
    m_layout->activate();
    const QPoint corner = m_caption->mapToGlobal(QPoint(kGap, (m_caption->height() - tip.height()) / 2));
    return QRect(corner, tip);
}

// Only Home has its page at this point. An entry that already exists for the id is replaced.
int COrvaneMainWidget::addFunction(int id, const QString& text, const QIcon& icon, bool show, bool closable)
{
    QWidget* page = id == CFuncWidgetManager::FuncHome ? m_home : nullptr;
    if (show) {
        m_tabBar->addTab(text, icon, closable, page, id);
        if (page)
            showInStack(page, id);
    }
    m_tabInfo.insert(id, sTabInfo{id, text, icon, closable, page});
    return id;
}

// Takes in a page that may still sit in another window. Adding it to this stack removes it from
// the other one, whose onWidgetRemoved() then drops the tab there.
int COrvaneMainWidget::addPage(QWidget* page, const QString& text, const QIcon& icon, bool show, bool closable, int id)
{
    if (show) {
        m_tabBar->addTab(text, icon, closable, page, id);
        if (page)
            showInStack(page, id);
        // The window manager counts live-view pages from 0, so FuncLiveView1 is page 0.
        if (id >= CFuncWidgetManager::FuncLiveView1 && id <= CFuncWidgetManager::FuncLiveView4)
            CFuncWidgetManager::instance()->setPreviewPageState(id - CFuncWidgetManager::FuncLiveView1, true);
    }
    m_tabInfo.insert(id, sTabInfo{id, text, icon, closable, page});
    return id;
}

void COrvaneMainWidget::showInStack(QWidget* page, int id)
{
    if (m_stack->indexOf(page) < 0) {
        m_stack->addWidget(page);
        // addWidget() puts the page at the end of the stack, so appending the id keeps both lists
        // in step. Inserting a page elsewhere would make onWidgetRemoved() remove the wrong tab.
        m_stackIds.append(id);
    }
    m_stack->setCurrentWidget(page);
}

// The right is checked before a tab is added or a page built, so a refused function leaves neither
// behind. An id without an entry is ignored, though a minimised window has been restored by then.
void COrvaneMainWidget::onSelectedFuction(int id)
{
    if (isMinimized())
        showNormal();
    auto entry = m_tabInfo.find(id);
    if (entry == m_tabInfo.end())
        return;
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    if (!manager->checkRight(id)) {
        FancyMessageBox::showMessage(CLogicTexts::noPowerText());
        return;
    }
    if (!m_tabBar->tab(id))
        m_tabBar->addTab(entry->text, entry->icon, true, entry->widget, id);
    // This emits no selectedFunction, so the slot does not call itself through the strip.
    m_tabBar->setCurrentIndex(id);
    // Built at the first selection and then kept in the entry, so later selections show the same
    // page.
    if (!entry->widget)
        entry->widget = manager->getWidget(id);
    QWidget* page = entry->widget;
    if (!page)
        return;
    showInStack(page, id);
    // The page is known only as a QWidget, so the signal is looked up by its signature and
    // connected by name. A page without it is left alone.
    if (id >= CFuncWidgetManager::FuncLiveView1 && id <= CFuncWidgetManager::FuncLiveView4
        && page->metaObject()->indexOfSignal("emitGotoFunctionWidget(int)") >= 0) {
        // Once per window, however often the page is shown.
        disconnect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
        connect(page, SIGNAL(emitGotoFunctionWidget(int)), this, SLOT(onSelectedFuction(int)));
    }
}

// The entry in m_tabInfo keeps its page pointer, so choosing the function here again brings the
// same page back.
void COrvaneMainWidget::onWidgetRemoved(int index)
{
    if (index < 0 || index >= m_stackIds.size())
        return;
    const int id = m_stackIds.takeAt(index);
    // The page went to another window, which now shows it; its live-view page stays taken.
    m_tabBar->removeTab(id, false);
}

// Type 0 opens the tab in a window of its own; type 1 takes in a tab dropped on this window's
// strip.
void COrvaneMainWidget::onDropWidget(sTabInfo tab, int type)
{
    if (type == 0) {
        // The entry is used and not the tab's copy: a tab made at the first selection was given a
        // null page, and the page built right after was stored only in m_tabInfo.
        const auto entry = m_tabInfo.constFind(tab.id);
        if (entry == m_tabInfo.constEnd())
            return;
        const sTabInfo info = *entry;
        // The final 1 marks the window as detached, so closing it leaves the recordings running.
        auto* window = new COrvaneMainWidget(nullptr, windowFlagsFromSettings(), 1);
        CFuncWidgetManager::instance()->addDetachedWindow(window);
        window->setWindowTitle(
            CAppVersionInfo::readVersionFile(CAppPaths::programFile(QStringLiteral("version.txt"))).appName);
        window->setMinimumSize(CAppSettings::getMinimizeSize());
        // At the cursor, but wholly on the cursor's screen: a tab dropped near the screen's edge
        // must not open its window mostly off it. It belongs to this window.
        const QPoint cursor = QCursor::pos();
        window->setGeometry(CWindowPlacement::keptInside(QRect(cursor, CAppSettings::getWindowSize()),
                                                         CWindowPlacement::availableAt(cursor)));
        CWindowPlacement::setOwner(window, this);
        window->showNormal();
        window->raise();
        window->activateWindow();
        window->addPage(info.widget, info.text, info.icon, true, info.closable, info.id);
        // addPage() already shows the page; selecting it as well connects a live-view page's
        // requests to the new window.
        window->onSelectedFuction(info.id);
        return;
    }
    if (type == 1 && m_tabBar->hasDropped()) {
        // The page in the tab's copy may be null. activateTab() then leads to onSelectedFuction(),
        // which gets the page from the window manager.
        addPage(tab.widget, tab.text, tab.icon, true, tab.closable, tab.id);
        m_tabBar->activateTab(tab.id);
    }
}

void COrvaneMainWidget::OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason)
{
    // Other kinds of click, such as the one for the context menu, leave the window as it is.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    activateWindow();
    showNormal();
}

void COrvaneMainWidget::onConfig(long deviceId)
{
    // Each program window receives the signal, and only the active one answers, so one request
    // does not open the page in several windows.
    if (QApplication::activeWindow() != this)
        return;
    onSelectedFuction(CFuncWidgetManager::FuncDeviceConfig);
    // A refusal ("No Power!") ends the request: the window is not built behind the operator's
    // back, nor the device asked for the settings he may not see.
    if (m_tabBar->currentId() != CFuncWidgetManager::FuncDeviceConfig)
        return;
    QWidget* config = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig);
    // Called by name because the page is known only as a QWidget. The id is converted to int
    // because the argument type has to match the method's.
    if (config)
        QMetaObject::invokeMethod(config, "selectDevice", Q_ARG(int, static_cast<int>(deviceId)));
}

void COrvaneMainWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setBrush(Qt::transparent);
    painter.setPen(getSkinColor(SkinBorder));
    // One pixel less on the right and at the bottom keeps the outline inside the widget, where it
    // would otherwise be cut off.
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 5, 5);
    QWidget::paintEvent(event);
}

// Without a system frame the rounded corners come from a mask, which fits one size only and is
// therefore drawn again at each resize.
void COrvaneMainWidget::resizeEvent(QResizeEvent* event)
{
    if (!CAppSettings::getHasFrame()) {
        QBitmap mask(size());
        // A new bitmap has undefined contents, so it is cleared before the shape is filled in.
        mask.clear();
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(path, Qt::color1);
        // Painting has to be finished before the bitmap is used as the mask.
        painter.end();
        setMask(mask);
    }
    QWidget::resizeEvent(event);
}

// close() delivers its event before it returns, so the flag is set for exactly this one close and
// a later one by the program asks nothing. The flag is needed because an event from close() is not
// spontaneous. The result is false if the operator chose to go on.
bool COrvaneMainWidget::closeByOperator()
{
    m_closeByOperator = true;
    const bool closed = close();
    m_closeByOperator = false;
    return closed;
}

// True means the close may go on: at once when nothing records or there is no facade, otherwise
// only if the operator picks button 0, Yes.
bool COrvaneMainWidget::mayEndRecordings()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int recording = facade ? int(facade->recordingWindows().size()) : 0;
    if (recording == 0)
        return true;
    const QString question = recording == 1
        ? tr("1 window is recording. Quit and stop recording?")
        : tr("%n windows are recording. Quit and stop recording?", nullptr, recording);
    // No is the default: a Return pressed in passing keeps the recordings.
    return CMessageBox::question(this, tr("Prompt"), question, tr("Yes"), tr("No"), QString(), 1) == 0;
}

void COrvaneMainWidget::closeEvent(QCloseEvent* event)
{
    // The operator's close of the main window (its button, or the window manager's) ends every
    // recording: asked first. A Quit from the tray, a session's end or SIGTERM close every
    // window without a question and never wait on one.
    if (m_detached == 0 && (m_closeByOperator || event->spontaneous()) && !mayEndRecordings()) {
        // Refused before anything was recorded, logged or stopped, so the program goes on
        // unchanged.
        event->ignore();
        return;
    }
    // Only the main window's close ends the run: then the live-view pages are noted for the
    // preview file and every local recording stops. A detached window leaves both alone.
    if (m_detached == 0) {
        CMainTabBar::recordPreviewPages();
        if (CGlobalLogic* facade = CGlobalLogic::instance()) {
            // The log says which windows the program's end stopped.
            facade->logRecordingsEndWithTheProgram();
            // Must follow the log call, which names the windows while they are still recording.
            facade->stopAllRecord();
        }
    }
    if (CGlobalLogic* facade = CGlobalLogic::instance())
        facade->writeLogoutLog();
    event->accept();
}
