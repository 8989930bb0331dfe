// A large button of a button panel. It keeps presses to itself: the release emits its id, also
// when the mouse left the button in between. With images set it swaps them on hover and press.
#pragma once

#include <QToolButton>

class CFunToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CFunToolButton(QWidget* parent = nullptr);

    void setImages(const QString& normal, const QString& hover, const QString& pressed, bool useImages);
    void setId(int id) { m_id = id; }
    int id() const { return m_id; }

signals:
    void btnClicked(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showImage(const QString& image);

    QString m_normal;
    QString m_hover;
    QString m_pressed;
    bool m_useImages = false;
    int m_id = -1;
};
