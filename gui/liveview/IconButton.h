// A borderless button that paints only its icon, 16 x 16 and centred, with the opacity of its
// "fader" property, so it can fade in and out.
#pragma once

#include <QToolButton>

class IconButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit IconButton(QWidget* parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    // Fades to fully shown (true) or hidden (false) in 160 ms.
    void animate(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fader = 0.0f;
};
