// The 70-pixel top strip of every main window: logo, one tab per open function (the ones that
// do not fit wait in an overflow menu), the update, skin and About buttons and the window
// buttons. Tabs dragged here from another main window move their page into this window.
//
// The strip doubles as the window's title bar (dragging it moves the window). It carries its
// own minimise, maximise and close buttons until the shared frameless title bar takes them over.
#pragma once

#include "shell/CMainTab.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QMenu;
class QSignalMapper;
class QToolButton;

class CMainTabBar : public QWidget
{
    Q_OBJECT
public:
    // Dialogs of other folders the bar opens; the start-up installs them. Without a question
    // the skin change is stored and no restart is offered; without an About dialog the About
    // button stays hidden.
    struct sDialogs {
        std::function<int(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)>
            question;
        std::function<void(QWidget* parent)> about;
    };
    static void setDialogs(const sDialogs& dialogs);

    static constexpr int kRestartExitCode = 799;

    explicit CMainTabBar(QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_title = title; }
    void removeTab(int id, bool release);
    void activateTab(int id);

    CMainTab* tab(int id) const { return m_tabs.value(id); }
    QList<int> visibleTabs() const;
    QList<int> hiddenTabs() const;
    int currentId() const;
    bool hasDropped() const { return m_dropped; }
    bool isMaximized() const { return m_maximized; }
    QToolButton* hiddenTabsButton() const { return m_btnHidenTabs; }
    // The overflow menu as onShowHidenTab() fills it (for the caller to pop up).
    QMenu* buildHiddenTabMenu();

    // Where the two-line break of a tab title goes: the title with a line break before its
    // first blank at index 5 or later when it has 16 characters or more.
    static QString tabText(const QString& name, bool* twoLines);
    // Notes in the global data which live-view pages are open and their window counts.
    static void recordPreviewPages();
    // Records the open pages, saves the preview list when the user resumes previews, and ends
    // the event loop with kRestartExitCode, on which main() starts the program again.
    static void restartApplication();
    // The name the skin menu shows for a skin folder.
    static QString skinTitle(const QString& skin);

signals:
    void dropWidget(sTabInfo info, int type);
    void selectedFunction(int id);
    void tabIsEmpty();
    void updateApp();
    // The maximise button filled the screen (true) or gave the window its geometry back.
    void maximizedChanged(bool maximized);

public slots:
    int addTab(const QString& tabName, const QIcon& icon, bool bClose, QWidget* grabWidget, int id);
    void setCurrentIndex(int id);
    void onClosed(QToolButton* button);
    void onShowHidenTab();
    void onSkin();
    void onSelectSkin(const QString& name);
    void onUpdate();
    void onAbout();
    void onClose();
    void onMaxNormal();
    void onMinimal();
    // The start-up connects the version checker's kestrupd(bool) here.
    void setUpdateAvailable(bool available);

    // The tabs that do not fit go to the overflow menu: they never hold the window wide.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The width the strip leaves for tabs: its own, less the logo, the buttons and the margins.
    int roomForTabs() const;
    // Shows the tabs that fit, in their order and the current one always, and hides the rest.
    void layoutTabs();
    void updateHiddenButton();

    QButtonGroup* m_group = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QMap<int, CMainTab*> m_tabs;
    QList<CMainTab*> m_order; // every tab, in the order the strip shows them
    QList<CMainTab*> m_visible;
    QList<CMainTab*> m_hidden;
    bool m_dropped = false;
    QPointer<CMainTab> m_droppedTab;
    QFrame* m_logo = nullptr;
    QWidget* m_spacer = nullptr;
    QToolButton* m_btnHidenTabs = nullptr;
    QToolButton* m_btnUpdate = nullptr;
    QToolButton* m_btnSkin = nullptr;
    QToolButton* m_btnAbout = nullptr;
    QToolButton* m_btnMin = nullptr;
    QToolButton* m_btnMax = nullptr;
    QToolButton* m_btnClose = nullptr;
    QSignalMapper* m_tabMapper = nullptr;
    QSignalMapper* m_skinMapper = nullptr;
    QString m_title;
    bool m_maximized = false;
    QRect m_normalGeometry;
};
