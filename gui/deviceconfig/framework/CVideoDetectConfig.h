// The "Video Detect" tab container: the motion, camera-masking and video-loss pages the
// selected device offers (capability bytes 7, 8 and 9), with Apply, OK and Cancel acting on the
// page of the current tab. It relays the motion page's snapshot request and the stored
// picture's path.
#pragma once

#include <QWidget>

class CConfigPageBase;
class CVDBlindDetect;
class CVDMotionDetect;
class CVDVideoLoss;
class QTabWidget;

class CVideoDetectConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CVDMotionDetect* motionPage() const { return m_motion; }
    CVDBlindDetect* blindPage() const { return m_blind; }
    CVDVideoLoss* videoLossPage() const { return m_videoLoss; }

signals:
    void returnToMainPanel();
    void catchPicture();
    void updateCapturePic(QString path);

public slots:
    void onOk();
    void onApply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CConfigPageBase* currentPage() const;

    QTabWidget* m_tabs = nullptr;
    CVDMotionDetect* m_motion = nullptr;
    CVDBlindDetect* m_blind = nullptr;
    CVDVideoLoss* m_videoLoss = nullptr;
};
