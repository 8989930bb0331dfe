// Edits a camera's preset cruise: each button reports (code, cruise, preset, stay time); the
// live-view page turns that into a PTZ command for the active window.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class CPointTourDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CPointTourDialog(QWidget* parent = nullptr);

    static constexpr int kAddPoint = 19;
    static constexpr int kRemovePoint = 20;
    static constexpr int kClearCruise = 21;
    static constexpr int kMinStaySeconds = 5;

signals:
    void cruiseControl(int code, int cruise, int preset, int stayTime);

public slots:
    void onAddPreset();
    void onRemovePreset();
    void onClearPreset();

private:
    QLineEdit* m_cruise = nullptr;
    QComboBox* m_preset = nullptr;
    QLineEdit* m_stayTime = nullptr;
};
