// The recent faces as pictures cut out of the video frame, newest first, as many as fit. The
// widget also takes detection results from any thread (storeAiFaceData) and publishes the
// latest one to both face lists. Publishing happens on the GUI thread from a snapshot copied
// under the lock, so the lists never read buffers that a later store is overwriting.
#pragma once

// The face record pointer is declared to Qt's meta types there, before these slots use it.
#include "ground/CLogicSignals.h"

#include <QMutex>
#include <QWaitCondition>
#include <QWidget>

#include <thread>
#include <vector>

class IAlarmLogic;
class QListWidget;

// Declared and not reached: no window makes the face lists and nothing stores a result here.
class CAiFaceRightInfoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CAiFaceRightInfoWidget(IAlarmLogic* logic, QWidget* parent = nullptr);
    ~CAiFaceRightInfoWidget() override;

    // Keeps a detection result; with `ready` non-zero it is published soon after, on the GUI
    // thread. `faces` holds at least `count` records, `picture` width x height pixels of blue,
    // green, red. Refused (false, nothing kept): a null pointer, a size of 0 or less or above
    // 4096 x 2048 pixels, a count outside 0 to 30. Any thread.
    bool storeAiFaceData(int count, const Pelk_AIFaceInfo_CV_Face* faces, const unsigned char* picture, int width,
                         int height, int ready);

    // The publishing worker; it runs from construction until the destructor.
    void startWorker();
    void stopWorker();

    QListWidget* list() const { return m_list; }
    int maxEntries() const { return m_maxEntries; }

public slots:
    void onGetMaxShowFaceInfoNum(int nHeight);
    void SetAllAiFaceInfo(int nCount, Pelk_AIFaceInfo_CV_Face* aifaceInfo_CV_Face, unsigned char* pImageInfo,
                          int nWidth, int nHeight);

private:
    void workerLoop();
    void publish();

    QListWidget* m_list = nullptr;
    QString m_female;
    QString m_male;
    int m_maxEntries = 0;

    // The stored result, shared with storing threads and the worker: only under m_mutex.
    QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_ready = false;
    bool m_publishQueued = false;
    bool m_stop = false;
    int m_count = -1;
    int m_width = 4096;
    int m_height = 2048;
    std::vector<Pelk_AIFaceInfo_CV_Face> m_faces;
    std::vector<unsigned char> m_picture;

    // What the lists were last given: GUI thread only.
    std::vector<Pelk_AIFaceInfo_CV_Face> m_shownFaces;
    std::vector<unsigned char> m_shownPicture;

    std::thread m_worker;
    IAlarmLogic* m_logic;
};
