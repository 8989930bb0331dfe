// One tab of the main tab bar: a checkable button with the function's icon and text and a
// close button shown while the mouse is over a closable tab. The current closable tab can be
// dragged: out of the window (its page opens in a window of its own) or onto another bar.
#pragma once

#include "widgets/CTabMimeData.h"

#include <QIcon>
#include <QMimeData>
#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class CMainTab;
class QDropEvent;
class QToolButton;

// What a main window knows of one function it can show.
struct sTabInfo {
    int id = -1;
    QString text;
    QIcon icon;
    bool closable = false;
    QWidget* widget = nullptr; // the page, null until the function window exists
};
Q_DECLARE_METATYPE(sTabInfo)

class CMainTab : public QWidget
{
    Q_OBJECT
public:
    explicit CMainTab(QWidget* parent = nullptr);

    void setTabInfo(const sTabInfo& info, bool twoLines);
    sTabInfo tabInfo() const { return m_info; }
    QToolButton* button() const { return m_button; }
    QToolButton* closeButton() const { return m_closeButton; }

    // What a finished drag of this tab means: a move (dropped on a function window) or no
    // action (dropped outside every tab bar) opens the page in a window of its own.
    void dragFinished(Qt::DropAction action);

signals:
    void clicked(bool checked);
    void closed(QToolButton* button);
    void dropWidget(const sTabInfo& info, int type);

public slots:
    void onClosed();
    void onToggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_button = nullptr;
    QToolButton* m_closeButton = nullptr;
    QPoint m_pressPos;
    sTabInfo m_info;
};
