// The floating colour panel: brightness, hue, contrast and saturation of the active tile, each
// 1-128 with 64 neutral. It emits every change as (brightness, contrast, saturation, hue) and
// takes a tile's stored values through setColor without echoing them back.
#pragma once

#include <QFrame>

class QLabel;
class QSlider;
class QToolButton;

class CColorControlWidget : public QFrame
{
    Q_OBJECT
public:
    explicit CColorControlWidget(QWidget* parent = nullptr);

    static constexpr int kMin = 1;
    static constexpr int kMax = 128;
    static constexpr int kNeutral = 64;

    void setColor(int brightness, int contrast, int saturation, int hue);

signals:
    void defaultColor();
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void colorChanged(int brightness, int contrast, int saturation, int hue);

public slots:
    void onBrightnessChanged(int nValue);
    void onContrastChanged(int nValue);
    void onSaturationChanged(int nValue);
    void onHueChanged(int nValue);
    void onSetDefault();
    void onDefault();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void emitCurrent();

    QSlider* m_brightness = nullptr;
    QSlider* m_hue = nullptr;
    QSlider* m_contrast = nullptr;
    QSlider* m_saturation = nullptr;
    bool m_emitEnabled = false;
};
