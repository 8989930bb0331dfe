// A large tool button of FancyActionBar: no frame of its own, lights up softly while the mouse is
// over it, darkens while down or checked, and for an action with the "titledAction" property
// draws its "heading" above and "subtitle" below the icon.
#pragma once

#include <QToolButton>

class FancyToolButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit FancyToolButton(QWidget* parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    // Once set, the button's visibility no longer follows its action.
    void setForcedVisible(bool visible);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(8, 8); }

public slots:
    void actionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateFader(float endValue);

    float m_fader = 0;
    bool m_forcedVisible = false;
};
