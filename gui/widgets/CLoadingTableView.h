// A table that shows the busy animation over itself while it is disabled (the device list while
// the manager waits for the library, a channel dialog while it waits for the device).
#pragma once

#include <QTableView>

class QLabel;
class QMovie;

class CLoadingTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CLoadingTableView(QWidget* parent = nullptr);

    QWidget* overlay() const { return m_overlay; }
    QMovie* movie() const { return m_movie; }

signals:
    void showLoading();
    void hideLoading();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* m_overlay = nullptr;
    QLabel* m_picture = nullptr;
    QMovie* m_movie = nullptr;
};
