/*
 * Passes detection results from any thread to the GUI thread and lists the faces cut out of them.
 * storeAiFaceData copies a result under m_mutex and wakes the worker, which queues publish on the
 * widget's thread; publish takes a snapshot and hands it to the logic. SetAllAiFaceInfo is the
 * receiving end, connected to the logic's signal: it crops the faces, saves them and puts them at
 * the top of the list. The worker uses this object's members, so it has to be joined before they
 * are destroyed.
 */
#include "alarms/CAiFaceRightInfoWidget.h"

#include "alarms/AiFaceSupport.h"
#include "ground/IAlarmLogic.h"

#include <QListWidget>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

// Both face vectors get their full size of 30 here and keep it, so the copies under the lock never
// reallocate them.
CAiFaceRightInfoWidget::CAiFaceRightInfoWidget(IAlarmLogic* logic, QWidget* parent)
    : QWidget(parent), m_faces(AiFace::kMaxFaces), m_shownFaces(AiFace::kMaxFaces), m_logic(logic)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_list = new QListWidget(this);
    m_list->setMovement(QListView::Static);
    m_list->setViewMode(QListView::IconMode);
    m_list->setIconSize(QSize(85, 85));
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_list);
    m_female = tr("Female");
    m_male = tr("Male");
    if (m_logic)
        connect(m_logic->notifier(), &CLogicSignals::emitSetAiFaceInfo, this,
                &CAiFaceRightInfoWidget::SetAllAiFaceInfo);
    // Started last, once the members the worker uses are set up.
    startWorker();
}

CAiFaceRightInfoWidget::~CAiFaceRightInfoWidget()
{
    // The worker may be posting to this object: it ends before anything of it goes.
    stopWorker();
}

void CAiFaceRightInfoWidget::startWorker()
{
    // Assigning to a std::thread that is still joinable would terminate the program. m_worker
    // itself is not guarded by the mutex, so start and stop belong on one thread.
    if (m_worker.joinable())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_stop = false;
    }
    m_worker = std::thread([this] { workerLoop(); });
}

void CAiFaceRightInfoWidget::stopWorker()
{
    if (!m_worker.joinable())
        return;
    {
        // Setting the flag under the mutex means the worker can't miss the wake-up between testing
        // m_stop and starting to wait.
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    // Joined with the mutex released, because the worker must take it again to leave its wait.
    m_worker.join();
}

bool CAiFaceRightInfoWidget::storeAiFaceData(int count, const Pelk_AIFaceInfo_CV_Face* faces,
                                             const unsigned char* picture, int width, int height, int ready)
{
    if (!faces || !picture || width <= 0 || height <= 0 || count < 0 || count > AiFace::kMaxFaces)
        return false;
    // The limit applies to the product, not to each side: 8192 x 1024 passes. 64-bit arithmetic
    // keeps the product from overflowing.
    const qint64 pixels = qint64(width) * qint64(height);
    if (pixels > qint64(AiFace::kMaxWidth) * AiFace::kMaxHeight)
        return false;
    const size_t bytes = size_t(pixels) * 3;
    QMutexLocker lock(&m_mutex);
    m_count = count;
    m_width = width;
    m_height = height;
    // Only the records the caller says are there are read; the rest of the buffer is cleared.
    std::copy(faces, faces + count, m_faces.begin());
    std::fill(m_faces.begin() + count, m_faces.end(), Pelk_AIFaceInfo_CV_Face());
    // The buffer only grows; a smaller frame uses its front part, and m_width and m_height tell
    // how much is valid.
    if (m_picture.size() < bytes)
        m_picture.resize(bytes);
    std::memcpy(m_picture.data(), picture, bytes);
    // A store with `ready` 0 also withdraws an earlier result that has not been published yet.
    m_ready = ready != 0;
    if (m_ready)
        m_wake.wakeAll();
    return true;
}

void CAiFaceRightInfoWidget::workerLoop()
{
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        // One publication on its way at a time: results stored meanwhile are coalesced into
        // the newest, so a fast source never floods the GUI thread.
        if (m_ready && !m_publishQueued) {
            m_publishQueued = true;
            // The queued call runs in the thread the widget lives in, not in the worker.
            QMetaObject::invokeMethod(this, &CAiFaceRightInfoWidget::publish, Qt::QueuedConnection);
        }
        // A store and the stop both wake it: no need to poll.
        m_wake.wait(&m_mutex);
    }
}

void CAiFaceRightInfoWidget::publish()
{
    int count = 0;
    int width = 0;
    int height = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Cleared before the test below, so that a later store can queue a publication again even
        // if this one finds nothing.
        m_publishQueued = false;
        if (!m_ready)
            return;
        m_ready = false;
        count = m_count;
        width = m_width;
        height = m_height;
        std::copy(m_faces.begin(), m_faces.end(), m_shownFaces.begin());
        const size_t bytes = size_t(width) * size_t(height) * 3;
        if (m_shownPicture.size() < bytes)
            m_shownPicture.resize(bytes);
        std::memcpy(m_shownPicture.data(), m_picture.data(), bytes);
    }
    // Called without the lock, so storing threads needn't wait for the receivers. The snapshot
    // stays valid meanwhile, as only this method writes it.
    if (m_logic)
        m_logic->setAiFaceInfo(count, m_shownFaces.data(), m_shownPicture.data(), width, height);
}

void CAiFaceRightInfoWidget::onGetMaxShowFaceInfoNum(int nHeight)
{
    m_maxEntries = nHeight / 110;
}

void CAiFaceRightInfoWidget::SetAllAiFaceInfo(int nCount, Pelk_AIFaceInfo_CV_Face* aifaceInfo_CV_Face,
                                              unsigned char* pImageInfo, int nWidth, int nHeight)
{
    if (!aifaceInfo_CV_Face || !AiFace::showableCount(nCount))
        return;
    const Pelk_AIFaceInfo_CV_Face* faces = aifaceInfo_CV_Face;
    // A result in which no face has an age above 0 is dropped whole, before any file is written.
    if (std::none_of(faces, faces + nCount, [](const Pelk_AIFaceInfo_CV_Face& f) { return f.CV_Attribute_age > 0; }))
        return;

    const QString folder = m_logic ? m_logic->getCapturePath() : QString();
    struct Cut {
        int index;
        QIcon icon;
    };
    // The crops keep their index in the result, because skipped faces leave gaps.
    std::vector<Cut> cuts;
    for (int l = 0; l < nCount; ++l) {
        if (faces[l].CV_Attribute_age <= 0)
            continue;
        // A face wholly outside the picture gives no file and no entry.
        const QImage face = AiFace::cutOut(faces[l], pImageInfo, nWidth, nHeight);
        if (face.isNull())
            continue;
        QIcon icon;
        // Files are named by face index, so the next result overwrites them. Without a folder, or
        // when saving fails, the entry appears without an icon.
        if (!folder.isEmpty() && face.save(folder + QStringLiteral("/face_image_%1.png").arg(l)))
            icon = QIcon(QPixmap::fromImage(face));
        cuts.push_back({l, icon});
    }

    // One entry takes 110 pixels: a width of 480 gives 4. A width below 110 leaves the list as it
    // is.
    m_maxEntries = width() / 110;
    if (m_maxEntries <= 0)
        return;
    for (const Cut& cut : cuts) {
        // Indices ascend, so the rest would fail too. The face's index counts, not the number of
        // crops: with room for 4 and faces 0 and 1 skipped, only 2 and 3 get in.
        if (cut.index >= m_maxEntries)
            break;
        // Makes room for one: with a limit of 4 and 6 entries, row 3 is removed three times, and
        // the insert brings 3 back to 4. takeItem gives up ownership, hence the delete.
        while (m_list->count() >= m_maxEntries)
            delete m_list->takeItem(m_maxEntries - 1);
        const Pelk_AIFaceInfo_CV_Face& face = faces[cut.index];
        auto* item = new QListWidgetItem(
            cut.icon,
            QStringLiteral("%1 %2").arg(face.CV_Attribute_male > 0 ? m_male : m_female).arg(face.CV_Attribute_age));
        item->setSizeHint(QSize(98, 105));
        m_list->insertItem(0, item);
    }
}
