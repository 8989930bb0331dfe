// The main window: the main tab bar on top, a stack of pages below (the home page and the
// function windows), a hidden bottom bar and a caption line. It turns a function id into a
// visible page after the rights check. The same class serves as a detached window, made when
// a tab is dragged out; tabs move between such windows with their pages.
#pragma once

#include "shell/CMainTab.h"

#include <QMap>
#include <QSystemTrayIcon>
#include <QWidget>

class CHomeWidget;
class CMainTabBar;
class QLabel;
class QStackedLayout;
class QVBoxLayout;

class COrvaneMainWidget : public QWidget
{
    Q_OBJECT
public:
    COrvaneMainWidget(QWidget* parent, Qt::WindowFlags flags, int detached);

    // The window flags main windows are made with: frameless unless GUI/hasframe is set.
    static Qt::WindowFlags windowFlagsFromSettings();

    int addFunction(int id, const QString& text, const QIcon& icon, bool show, bool closable);
    int addPage(QWidget* page, const QString& text, const QIcon& icon, bool show, bool closable, int id);

    // The bottom bar lies under the pages, hidden; the start-up hands it in once it is built.
    void setBottomWidget(QWidget* bottom);
    // The caption line under the pages holds the desktop alarm tip when the screen has no room
    // beside the window: it grows to the tip's height and keeps `tip` free at its left end, so
    // the tip covers none of the pages' buttons. Returns that room on the screen, or an empty
    // rectangle when the pages cannot give up the height; an empty `tip` gives the line back.
    QRect reserveTipRoom(const QSize& tip);

    // The stored window state (GUI window status): 0 normal, 1 minimised, 2 maximised.
    static constexpr int kStatusNormal = 0;
    static constexpr int kStatusMinimized = 1;
    static constexpr int kStatusMaximized = 2;
    // Shows the window in the state stored when the operator last maximised or restored it.
    void showAsStored();

    CMainTabBar* tabBar() const { return m_tabBar; }
    CHomeWidget* homeWidget() const { return m_home; }
    QStackedLayout* pageStack() const { return m_stack; }
    bool hasFunction(int id) const { return m_tabInfo.contains(id); }
    bool isDetached() const { return m_detached != 0; }
    // The operator's close (the tab bar's close button): the main window asks first while windows
    // record, and stays when the operator says No; false then. A detached window just closes.
    bool closeByOperator();

public slots:
    void onSelectedFuction(int id);
    void onDropWidget(sTabInfo tab, int type);
    void onWidgetRemoved(int index);
    void OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason);
    void onConfig(long deviceId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void enterFunctions();
    void showInStack(QWidget* page, int id);
    // Whether the run may end the recordings of the windows recording now: true when none
    // records, else the operator's answer.
    bool mayEndRecordings();

    CMainTabBar* m_tabBar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QMap<int, sTabInfo> m_tabInfo;
    QWidget* m_bottom = nullptr;
    CHomeWidget* m_home = nullptr;
    // Function id of each page of the stack, in stack order (it shifts with the stack).
    QList<int> m_stackIds;
    int m_detached = 0;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_caption = nullptr;
    bool m_closeByOperator = false;
};
