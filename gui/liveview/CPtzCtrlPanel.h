// The floating PTZ panel: direction pad, zoom/iris/focus, speed, presets and cruise. It knows
// no device or window; it emits (command, value) pairs that the live-view page sends to the
// camera of its active window.
#pragma once

#include <QDialog>

class CCommandButton;
class CPTZButtons;
class CPointTourDialog;
class QComboBox;
class QLabel;
class QSlider;

class CPtzCtrlPanel : public QDialog
{
    Q_OBJECT
public:
    explicit CPtzCtrlPanel(QWidget* parent = nullptr);

    // Panel codes beyond the library's own PTZ codes 0-13.
    static constexpr int kGotoPreset = 14;
    static constexpr int kSetPreset = 15;
    static constexpr int kDeletePreset = 16;
    static constexpr int kStartCruise = 17;
    static constexpr int kStopCruise = 18;
    static constexpr int kSpeed = 24;

    void setControlsEnabled(bool enabled);

    CPTZButtons* pad() const { return m_pad; }
    QSlider* speedSlider() const { return m_speed; }
    QComboBox* presetBox() const { return m_preset; }
    CPointTourDialog* cruiseDialog() const { return m_cruiseDialog; }

signals:
    void ptzContral(int command, int value);
    void cruiseControl(int code, int cruise, int preset, int stayTime);

public slots:
    void onSpeedValueChange(int nValue);
    void onGotoBtnClicked();
    void onAddBtnClicked();
    void onDelBtnClicked();
    void onStartBtnClicked();
    void onStopBtnClicked();
    void onEditBtnClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CPTZButtons* m_pad = nullptr;
    QList<CCommandButton*> m_lensButtons;
    QSlider* m_speed = nullptr;
    QComboBox* m_preset = nullptr;
    QComboBox* m_cruise = nullptr;
    CPointTourDialog* m_cruiseDialog = nullptr;
};
