// The "Tool Manager" tab container: the restore-defaults, device-users and other-function
// (import, export, maintenance, upgrade) pages as tabs, with Apply, OK and Cancel acting on the
// page in front. It has no block of its own; it relays the window's user-management and
// import/export answers to the pages and the upgrade request back to the window.
//
// The pages and their captions come from the page table's rows of the function, one slot per
// row in table order (a page made elsewhere, a test's, goes into its slot with setTabPage).
// Tabs always appear in slot order, whatever order they are set in. setTabPage makes the
// relays the slot's page declares:
//   UserManagerTab:   updateUserManagerResult -> onUpdateUserManagerResult(long,int,int,int),
//                     updateUserManagerInfo   -> onUpdateUserManagerInfo(long,int,int,char*,int)
//   OtherFunctionTab: updateDeviceExportConfig       -> onUpdateExportDeviceConfig(long,int,int,char*,int),
//                     updateDeviceImportConfigResult -> onUpdateDeviceImportConfigResult(long,int,int,int),
//                     page startUpgrade(char*,int,int) and returnToMainPanel() -> the container's
// The other pages' returnToMainPanel() is not relayed: their own buttons are not the way out.
// While no tab exists the window does not open the container.
#pragma once

#include <QWidget>

#include <array>

class CConfigPageBase;
class QTabWidget;

class CToolManagerConfig : public QWidget
{
    Q_OBJECT
public:
    enum Tab { ResumeDefaultTab, UserManagerTab, OtherFunctionTab, TabCount };

    // Without `withPages` the container starts with no tab: pages then come only through
    // setTabPage (tests build it so).
    explicit CToolManagerConfig(QWidget* parent = nullptr, bool withPages = true);

    QTabWidget* tabs() const { return m_tabs; }
    // The page of a slot, or null while that slot has none.
    CConfigPageBase* tabPage(Tab tab) const;
    // Puts `page` (a child of this container) into its slot and makes the slot's relays; a slot
    // already filled keeps its first page.
    void setTabPage(Tab tab, CConfigPageBase* page);

signals:
    void returnToMainPanel();
    void getConfig(int nType, char* pConfig, int nSize);
    void saveConfig(int nType, char* pConfig, int nSize);
    // Declared and never emitted: a page reads its device from the window's selection.
    void getCurrentDeviceID(long& lDeviceID);
    void updateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult);
    void updateUserManagerInfo(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateDeviceExportConfig(long lDeviceID, int nChannel, int nType, char* pConfig, int nResult);
    void updateDeviceImportConfigResult(long lDeviceID, int nChannel, int nType, int nResult);
    void startUpgrade(char* pData, int nLength, int nKind);

public slots:
    void onOk();
    void onApply();
    void onCancel();
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void relay(QObject* from, const char* signal, QObject* to, const char* method);

    QTabWidget* m_tabs = nullptr;
    std::array<CConfigPageBase*, TabCount> m_pages{};
};
