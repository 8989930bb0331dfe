// Base of the pages that wait for a device: while the page is disabled a busy animation lies over
// it, and the same overlay shows the progress of a firmware upgrade of the page's device.
#pragma once

#include <QWidget>

class IDeviceRecords;
struct Pelk_DeviceInfo;
class QLabel;
class QMovie;
class QProgressBar;

// The overlay both loading hosts put over themselves: the 124 x 124 busy animation of the skin,
// centred. A missing animation file leaves the picture empty; the overlay still shows and hides.
namespace LoadingOverlay {
QWidget* create(QWidget* host, QLayout* layout, QLabel** picture, QMovie** movie);
}

class CLoadingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CLoadingWidget(QWidget* parent = nullptr);

    // One upgrade report of the page's device: states 3 downloading, 4 sending data and 5
    // upgrading show the bar; 1 succeeded ends with a toast, 0 failed with a box that stays (the
    // reason when `error` gives one, the code when it is not known); other states change nothing.
    void showUpgradeProgress(int deviceId, int, int, int progress, int state, int error = 0);
    // Where the toasts of showUpgradeProgress read the device's address (not owned); without
    // it the address is left empty.
    void setDeviceRecords(IDeviceRecords* records) { m_deviceRecords = records; }

    QWidget* overlay() const { return m_overlay; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QProgressBar* progressBar() const { return m_progressBar; }
    QMovie* movie() const { return m_movie; }

signals:
    void showLoading();
    void hideLoading();
    void showUpgrading();
    void hideUpgrading();

public slots:
    void onShowUpgrading();
    void onHideUpgrading();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpgradeShown(bool shown);
    void showUpgradeFailure(const Pelk_DeviceInfo& device, int error);

    IDeviceRecords* m_deviceRecords = nullptr;
    QWidget* m_overlay = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_picture = nullptr;
    QMovie* m_movie = nullptr;
};
