// The one maker of function windows: each is built on its first request and kept for the run,
// so it keeps its state while it moves between tabs and main windows. The manager also answers
// the operator's rights per function, tracks the four live-view pages, owns the tray icon and
// its menu, shows captured pictures, starts the LAN search and owns the detached main windows.
// GUI thread only.
#pragma once

#include "ground/AppFunctions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>
#include <functional>
#include <memory>

class IPictureDialog;
class QAction;
class QMenu;
class QThread;
class QWidget;

class CFuncWidgetManager : public QObject, public AppFunctions
{
    Q_OBJECT
public:
    static constexpr int kPreviewPages = 4;

    using WindowFactory = std::function<QWidget*(int functionId)>;

    static CFuncWidgetManager* instance();
    static void destroyInstance();

    // The window of a function id, built on first use; null for an id whose window does not
    // exist in this program.
    QWidget* getWidget(int functionId);
    // True when the logged-in operator may open the function.
    bool checkRight(int functionId) const;
    // The right bit guarding a function, or -1 for none.
    static int rightOf(int functionId);

    int allocPreviewPage(int request);
    void setPreviewPageClosed(int functionId);
    bool isPreviewPageOpen(int page) const;
    void setPreviewPageState(int page, bool open);

    QThread* searchDeviceThread();
    int startSearchDevice(int timeoutMs, int searchType);
    // The LAN search thread is made by this factory on first use (the manager is its parent);
    // each start hands it the time-out and search type as the properties "timeoutMs" and
    // "searchType". Without a factory no search is started.
    void setSearchThreadFactory(std::function<QThread*(QObject* parent)> factory);

    // Detached main windows, deleted with the manager.
    int addDetachedWindow(QWidget* window);
    QList<QWidget*> detachedWindows() const;

    // The picture dialog; the manager owns it and starts with the live view's capture dialog.
    // Without one, captured pictures are left alone.
    void setPictureDialog(std::unique_ptr<IPictureDialog> dialog);

    // Builds the window of `functionId` instead of the program's own class (windows of other
    // folders register here; tests give stand-ins).
    void setWindowFactory(int functionId, WindowFactory factory);

    QSystemTrayIcon* trayIcon() const { return m_tray; } // null where no tray exists
    QMenu* trayMenu() const { return m_menu.get(); }

signals:
    void setAlarmTipWidget();
    void closeAllWidget();
    void activated(QSystemTrayIcon::ActivationReason reason);

public slots:
    void onPictureCaptured(long device, int channel, int reason, QString path);
    void onSetActionText(QString text);

private:
    CFuncWidgetManager();
    ~CFuncWidgetManager() override;

    QWidget* createWindow(int functionId);
    void showPicture(long device, int channel, int reason, const QString& path);

    static CFuncWidgetManager* s_instance;

    QMap<int, QPointer<QWidget>> m_windows;
    QMap<int, WindowFactory> m_factories;
    std::array<bool, kPreviewPages> m_pageOpen{};
    std::unique_ptr<IPictureDialog> m_pictureDialog;
    bool m_showingPicture = false;
    struct sPicture {
        long device;
        int channel;
        int reason;
        QString path;
    };
    QList<sPicture> m_waitingPictures;
    QThread* m_searchThread = nullptr;
    std::function<QThread*(QObject*)> m_searchFactory;
    QList<QPointer<QWidget>> m_detached;
    QSystemTrayIcon* m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_firstAction = nullptr;
};
