// The tree view of the device panels: turns mouse presses into row signals and toggles check
// boxes itself, so a click on the box never reaches the view's own selection handling.
#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTreeView>

class CDeviceTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit CDeviceTreeView(QWidget* parent = nullptr);

    // Makes the row current and reports it as a left click.
    void selectIndex(const QModelIndex& index);

    // Width of the strip at a row's left edge where a release toggles its check box.
    static constexpr int kCheckStripWidth = 26;

signals:
    void leftClicked(const QModelIndex& index);
    void rightClicked(const QModelIndex& index);
    void checkChanged(const QModelIndex& index);
    void triggerBackContext();
    // A left press on `index` moved far enough to start a drag: once per press, always with the
    // row under that press (a press beside every row starts none).
    void dragStart(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint m_pressPos;
    // The row under the last left press until it starts a drag or the button is released.
    QPersistentModelIndex m_pressIndex;
};
