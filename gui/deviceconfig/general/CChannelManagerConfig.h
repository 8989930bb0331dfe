// The "Channel Manager" tab container of a recorder: the digital channel, channel status and
// channel mode pages (the page table's rows of its function) as tabs, chosen anew for the
// selected device on every show, with Apply, OK and Cancel acting on the page in front. It relays the window's remote-channel answers (ids 62, 63 and 64) on
// to the tab that edits the digital channels.
#pragma once

#include <QWidget>

class CChannelModeConfig;
class CConfigPageBase;
class CDigitalChannelConfig;
class CDigitalChannelStatusConfig;
class QTabWidget;

class CChannelManagerConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CChannelManagerConfig(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CDigitalChannelConfig* digitalPage() const { return m_digital; }
    CDigitalChannelStatusConfig* statusPage() const { return m_status; }
    CChannelModeConfig* modePage() const { return m_mode; }

signals:
    void returnToMainPanel();
    void updateDigRemoteChannelConfig(long lDeviceID, int nChannel, int nType, char* pData, int nResult);
    void updateDigRemoteChannelSearchDevice(long lDeviceID, int nChannel, int nType, char* pData, int nResult,
                                            int nSize);
    void updateDigitalChannelModifyDeviceIP(long lDeviceID, int nChannel, int nType, int nResult);

public slots:
    void onOk();
    void onApply();
    void onCancel();
    void onTabChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    CConfigPageBase* currentPage() const;

    QTabWidget* m_tabs = nullptr;
    CDigitalChannelConfig* m_digital = nullptr;
    CDigitalChannelStatusConfig* m_status = nullptr;
    CChannelModeConfig* m_mode = nullptr;
};
