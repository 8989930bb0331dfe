// The "Video Detect" tab container: the detection pages the selected device offers (the page
// table's rows of this function: motion, camera masking and video loss by their capability
// bytes), with Apply, OK and Cancel acting on the
// page of the current tab. It relays the motion page's snapshot request and the stored
// picture's path.
#pragma once

#include <QWidget>

#include <map>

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
    CVDMotionDetect* motionPage() const;
    CVDBlindDetect* blindPage() const;
    CVDVideoLoss* videoLossPage() const;
    // The detection page of configuration id `id`, once it has been made (else null).
    QWidget* pageOf(int id) const;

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
    // Joins a page just made to the container's relays.
    QWidget* adopt(QWidget* page);

    QTabWidget* m_tabs = nullptr;
    std::map<int, QWidget*> m_pages; // configuration id, page: made on first need, kept
};
