// A list whose current item can be dragged (its text as plain text in a map payload).
#pragma once

#include <QListWidget>
#include <QPoint>

class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT
public:
    explicit CListWidgetWithDrag(QWidget* parent = nullptr);

    // The payload a drag of the current item carries; null without a current item.
    QMimeData* dragPayload() const;

signals:
    void itemRclicked(QListWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void performDrag();

    QPoint m_pressPos;
};
