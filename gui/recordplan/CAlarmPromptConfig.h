// The alarm prompt page: a sound file for each of six alarm kinds, each with a file choice and
// a "Listen" button, the stream to open for an alarm's video and a loop switch, all kept in
// the AlarmSoundPath group of the logged-in user's settings.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Declared and not reached: no window holds this page; the global alarm settings choose the sounds.
class CAlarmPromptConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSoundRows = 6;

    explicit CAlarmPromptConfig(QWidget* parent = nullptr);

public slots:
    void onOpenCameraMaskingFilePath();
    void onOpenMotionDetectFilePath();
    void onOpenVideoLossFilePath();
    void onOpenDiskFullFilePath();
    void onOpenDiskErrorFilePath();
    void onOpenExternalFilePath();
    void onListenSoundCameraMasking();
    void onListenSoundMotionDetect();
    void onListenSoundVideoLoss();
    void onListenSoundDiskFull();
    void onListenSoundDiskError();
    void onListenSoundExternal();
    void onApply();
    void onsettingDefault();

private:
    void chooseFile(int row);
    void listen(int row);

    QComboBox* m_linkVideoType = nullptr;
    QCheckBox* m_openVideo = nullptr;
    QCheckBox* m_loopPlay = nullptr;
    QLineEdit* m_paths[kSoundRows] = {};
};
