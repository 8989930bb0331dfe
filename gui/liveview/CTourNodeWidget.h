// One tour project in the tour configuration window: a caption with a close button above the
// sketch of the project's layout. Clicking the sketch asks to edit the project, the close
// button asks to delete it; the node itself changes nothing.
#pragma once

#include "PelkClient.h"

#include <QWidget>

class CTourNodeWnd;
class QLabel;
class QToolButton;

class CTourNodeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTourNodeWidget(QWidget* parent = nullptr);

    void setProject(int index, const Pelk_ProjectInfo& project);
    int tourIndex() const { return m_index; }
    QString caption() const;
    CTourNodeWnd* picture() const { return m_picture; }
    QToolButton* closeButton() const { return m_close; }

signals:
    void edit(int tourIndex);
    void remove(int tourIndex);

public slots:
    void onClose();
    void onEdit();

private:
    QLabel* m_caption = nullptr;
    CTourNodeWnd* m_picture = nullptr;
    QToolButton* m_close = nullptr;
    int m_index = -1;
};
