// The time view's panel: the time axis on top and one row per playback window below it, each
// with a label and a bar of recorded segments. The operator reads the time under the mouse,
// drags to scroll, turns the wheel to zoom and clicks a bar to seek that row. The panel holds no
// recordings: its owner feeds segments, labels and cursor times and follows its two signals.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QStringList>

class CTimeAxle;
class CTimePanelItem;
class QTreeWidget;
class QTreeWidgetItem;

class CTimePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kAxisHeight = 30;
    static constexpr int kNameColumnWidth = 190;
    // A release this many pixels or more from its press is a drag, not a click.
    static constexpr int kClickSlop = 5;

    explicit CTimePanel(QWidget* parent = nullptr);

    void addRow(const QString& name = QString());
    int rowCount() const { return static_cast<int>(m_bars.size()); }
    void setRowText(int row, const QString& text);
    QString rowLabel(int row) const;
    void setDate(const QDate& date);

    CTimeAxle* axle() const { return m_axle; }
    QTreeWidget* tree() const { return m_tree; }
    CTimePanelItem* bar(int row) const;
    const QString& hoverText() const { return m_hoverText; }

signals:
    void currentTimeChanged(int row, QDateTime time);
    void currentRowChanged(int row);

public slots:
    void clear(int index = -1);
    void addTime(int nIndex, QDateTime nStart, QDateTime nEnd, QColor color);
    void clearHighlight(int index = -1);
    void addHighlight(int nIndex, QDateTime nStart, QDateTime nEnd);
    void setCurrentTime(int nIndex, QDateTime nTime);
    void setCurrentRow(int index);
    void onCurrentChuanged(QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isValidRow(int row) const { return row >= 0 && row < rowCount(); }
    void updateHoverText();

    CTimeAxle* m_axle = nullptr;
    QTreeWidget* m_tree = nullptr;
    QList<CTimePanelItem*> m_bars;
    QStringList m_names;
    QPoint m_previousPos;
    double m_dragDistance = 0;
    QPoint m_currentPos;
    QString m_hoverText;
    bool m_mouseInside = false;
};
