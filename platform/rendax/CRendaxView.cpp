#include "CRendaxView.h"

#include "CDecodePool.h"
#include "CGuiPosts.h"
#include "Rendax.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>

#include <QPaintEngine>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool OnGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Links marked for the next tick, from any thread.
struct MarkedLinks {
    std::mutex mutex;
    std::vector<std::shared_ptr<CViewLink>> links;
    bool clockRunning = false; // the clock ticks, or its start is on the way
    // The last repaint pass: a picture marked within a tick of it waits for the clock's tick,
    // so that pictures coming close together are repainted in one pass.
    std::chrono::steady_clock::time_point lastPass;
    // When the picture that started the clock was marked, and how long the call that wakes
    // the clock was put off after it: a wall's burst is gathered that much less.
    std::chrono::steady_clock::time_point firstMark;
    std::chrono::steady_clock::duration putOff{};
};

MarkedLinks& Marked()
{
    static MarkedLinks marked;
    return marked;
}

QPointer<CRepaintClock> g_clock; // GUI thread only

// The widget `window` names: the one of that native window, else the one that carries the number
// in its surface property. Those are found by one walk over every widget, whose finds are kept
// for the next lookups (a wall of tiles opening costs one walk, not one per tile); the property
// is read again on a hit, so a widget gone or renamed is never taken for another. GUI thread.
QWidget* FindWidget(uint64_t window)
{
    if (QWidget* native = QWidget::find(static_cast<WId>(window)))
        return native;
    static QHash<quint64, QPointer<QWidget>> surfaces;
    const auto named = [window](const QWidget* widget) {
        bool ok = false;
        return widget && widget->property(RENDAX_SURFACE_PROPERTY).toULongLong(&ok) == window && ok;
    };
    QWidget* known = surfaces.value(window);
    if (named(known))
        return known;
    surfaces.clear();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        bool ok = false;
        const quint64 number = widget->property(RENDAX_SURFACE_PROPERTY).toULongLong(&ok);
        if (ok && number != 0)
            surfaces.insert(number, widget);
    }
    known = surfaces.value(window);
    return named(known) ? known : nullptr;
}

} // namespace

CViewLink::CViewLink() : m_frame(av_frame_alloc()) {}

CViewLink::~CViewLink()
{
    av_frame_free(&m_frame);
}

std::shared_ptr<CViewLink> CViewLink::Attach(uint64_t window, ReadyFn ready, void* readyUser)
{
    if (window == 0 || !HaveWidgets())
        return nullptr;
    auto link = std::make_shared<CViewLink>();
    link->m_ready = ready;
    link->m_readyUser = readyUser;
    if (OnGuiThread())
        Bind(link, window);
    else
        CGuiPosts::Post([link, window]() { Bind(link, window); });
    return link;
}

void CViewLink::Bind(const std::shared_ptr<CViewLink>& link, uint64_t window)
{
    QWidget* widget = FindWidget(window);
    if (!widget)
        return;
    std::lock_guard<std::mutex> painting(link->m_paintMutex);
    {
        std::lock_guard<std::mutex> lock(link->m_mutex);
        if (!link->m_active)
            return;
        link->m_target = widget->size();
    }
    link->m_view = new CRendaxView(widget, link);
    link->TellReady();
}

void CViewLink::TellReady()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_active || m_target.isEmpty())
            return;
    }
    if (m_ready)
        m_ready(m_readyUser);
}

void CViewLink::Repaint()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_updateQueued = false;
        if (!m_active)
            return;
    }
    if (m_view)
        m_view->RepaintPicture();
}

void CViewLink::Detach(const std::shared_ptr<CViewLink>& link)
{
    if (!link)
        return;
    {
        std::lock_guard<std::mutex> lock(link->m_mutex);
        link->m_active = false;
        link->m_picture = QImage();
        av_frame_unref(link->m_frame);
    }
    // A paint that began before the link ended finishes before we return.
    if (!OnGuiThread())
        std::lock_guard<std::mutex> waitForPaint(link->m_paintMutex);
    PostToGui(link, [](CViewLink& ended) {
        if (!ended.m_view)
            return;
        QWidget* widget = ended.m_view->Widget();
        ended.m_view->GiveBackLook();
        delete ended.m_view.data();
        widget->update(); // the widget's own look comes back
    });
}

void CViewLink::PostToGui(const std::shared_ptr<CViewLink>& link, void (*action)(CViewLink&))
{
    if (OnGuiThread()) {
        action(*link);
        return;
    }
    CGuiPosts::Post([link, action]() { action(*link); });
}

void CViewLink::RepaintLater()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_active || m_updateQueued)
            return;
        m_updateQueued = true;
    }
    // Not from within the paint: the clock starts once the GUI thread is back in its loop.
    CRepaintClock::Mark(shared_from_this(), false);
}

QSize CViewLink::TargetSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_active ? m_target : QSize();
}

void CViewLink::Offer(const QImage& picture)
{
    if (Keep(picture))
        AskRepaint();
}

bool CViewLink::Keep(const QImage& picture)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_active)
        return false;
    m_picture = picture;
    av_frame_unref(m_frame);
    m_painted = false;
    return !std::exchange(m_updateQueued, true);
}

bool CViewLink::KeepFrame(const AVFrame* frame, const QRect& part, const int color[4], QSize shown)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_active || !m_frame)
        return false;
    av_frame_unref(m_frame);
    if (av_frame_ref(m_frame, frame) < 0)
        return false;
    // The tile's scaled picture is not needed any more: the view scales the frame itself.
    m_picture = QImage();
    m_framePart = part;
    m_frameShown = shown;
    std::copy(color, color + 4, m_frameColor);
    m_painted = false;
    return !std::exchange(m_updateQueued, true);
}

QSize CViewLink::ShownLocked() const
{
    if (!m_frame || !m_frame->buf[0])
        return m_picture.size();
    return m_frameShown.isEmpty() ? CFrameScaler::Shown(m_framePart.size(), m_frame) : m_frameShown;
}

void CViewLink::AskRepaint()
{
    CRepaintClock::Mark(shared_from_this());
}

CRepaintClock::CRepaintClock(QObject* parent) : QObject(parent) {}

CRepaintClock::~CRepaintClock()
{
    // Gone with the application: a later one starts a clock of its own.
    MarkedLinks& marked = Marked();
    std::lock_guard<std::mutex> lock(marked.mutex);
    marked.links.clear();
    marked.clockRunning = false;
}

void CRepaintClock::Mark(const std::shared_ptr<CViewLink>& link, bool nowIfAsleep)
{
    bool start = false;
    {
        MarkedLinks& marked = Marked();
        std::lock_guard<std::mutex> lock(marked.mutex);
        marked.links.push_back(link);
        start = !std::exchange(marked.clockRunning, true);
        if (start) {
            marked.firstMark = std::chrono::steady_clock::now();
            marked.putOff = {};
        }
    }
    if (!start)
        return;
    if (nowIfAsleep && OnGuiThread()) {
        Start();
        return;
    }
    // A wall's decode thread wakes the GUI thread once it has decoded the pictures its ports
    // got together: the clock then finds the burst in, and paints it without gathering.
    if (CRendaxView::Count() > kLoneViews && CDecodePool::Defer(&PostStart))
        return;
    PostStart();
}

void CRepaintClock::PostStart()
{
    {
        MarkedLinks& marked = Marked();
        std::lock_guard<std::mutex> lock(marked.mutex);
        marked.putOff = std::chrono::steady_clock::now() - marked.firstMark;
    }
    CGuiPosts::Post(&CRepaintClock::Start);
}

void CRepaintClock::Start()
{
    if (!g_clock) {
        g_clock = new CRepaintClock(QCoreApplication::instance());
        g_clock->setObjectName(QStringLiteral("RendaxRepaintClock"));
    }
    if (g_clock->m_timer != 0)
        return; // ticking: the next tick repaints what was marked
    std::chrono::steady_clock::duration sincePass;
    std::chrono::steady_clock::duration putOff;
    size_t waiting = 0;
    {
        MarkedLinks& marked = Marked();
        std::lock_guard<std::mutex> lock(marked.mutex);
        sincePass = std::chrono::steady_clock::now() - marked.lastPass;
        putOff = marked.putOff;
        waiting = marked.links.size();
    }
    const auto tick = std::chrono::milliseconds(kIntervalMs);
    if (sincePass < tick) {
        // Within a tick of the last pass: the clock ticks once the tick is over, and the
        // pictures that come meanwhile are repainted in that one pass.
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(tick - sincePass);
        g_clock->m_timerMs = std::max(1, static_cast<int>(rest.count()));
        g_clock->m_timer = g_clock->startTimer(g_clock->m_timerMs);
        return;
    }
    const int views = CRendaxView::Count();
    const auto gatherLeft = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::milliseconds(kGatherMs) - putOff);
    if (views > kLoneViews && waiting < static_cast<size_t>(views) && gatherLeft.count() > 0) {
        // A wall: the rest of the burst this picture came with is repainted in the same pass.
        g_clock->m_gathering = true;
        g_clock->m_timerMs = static_cast<int>(gatherLeft.count());
        g_clock->m_timer = g_clock->startTimer(g_clock->m_timerMs, Qt::PreciseTimer);
        return;
    }
    // A picture after a rest is repainted at once, and the clock rests again: a lone stream
    // wakes the GUI thread once per picture, not once more for an empty tick after it.
    g_clock->RepaintMarked(true);
}

void CRepaintClock::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return;
    if (m_gathering) {
        // The burst is in: one pass, after which the clock rests as after a lone picture.
        killTimer(m_timer);
        m_timer = 0;
        m_gathering = false;
        RepaintMarked(true);
        return;
    }
    if (m_timerMs != kIntervalMs) {
        // The wait for the rest of a tick is over: the clock ticks at its own pace from now.
        killTimer(m_timer);
        m_timer = startTimer(kIntervalMs);
        m_timerMs = kIntervalMs;
    }
    if (RepaintMarked(false))
        return;
    // A tick with no new picture: the clock sleeps until the next one comes.
    killTimer(m_timer);
    m_timer = 0;
}

bool CRepaintClock::RepaintMarked(bool alone)
{
    std::chrono::steady_clock::time_point restsFrom;
    {
        MarkedLinks& marked = Marked();
        std::lock_guard<std::mutex> lock(marked.mutex);
        // Both lists keep their room from tick to tick: nothing is allocated per tick.
        m_due.swap(marked.links);
        if (alone || m_due.empty())
            marked.clockRunning = false;
        if (m_due.empty())
            return false;
        marked.lastPass = std::chrono::steady_clock::now();
        restsFrom = marked.lastPass + std::chrono::milliseconds(kIntervalMs);
    }
    // When a picture marked is repainted at once again (steady clock), for whoever watches.
    setProperty("restsFromNs",
                static_cast<qint64>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(restsFrom.time_since_epoch()).count()));
    for (const std::shared_ptr<CViewLink>& link : m_due)
        link->Repaint();
    m_due.clear();
    return true;
}

void CViewLink::DropPicture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_picture = QImage();
    av_frame_unref(m_frame);
    m_painted = true;
}

QImage CViewLink::TakePicture()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_picture, QImage());
}

bool CViewLink::PictureWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_active && !m_painted;
}

std::atomic<int> CRendaxView::s_count{0};

CRendaxView::CRendaxView(QWidget* widget, std::shared_ptr<CViewLink> link)
    : QObject(widget)
    , m_widget(widget)
    , m_link(std::move(link))
    , m_painting(av_frame_alloc())
    , m_wasOpaque(widget->testAttribute(Qt::WA_OpaquePaintEvent))
{
    ++s_count;
    widget->installEventFilter(this);
    widget->update();
}

CRendaxView::~CRendaxView()
{
    --s_count;
    // Deleted with its widget, or when the port stops: either way nothing is scaled for
    // this widget any more.
    {
        std::lock_guard<std::mutex> lock(m_link->m_mutex);
        m_link->m_target = QSize();
    }
    av_frame_free(&m_painting);
}

bool CRendaxView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    if (event->type() == QEvent::Resize) {
        m_barsAround = QRect();
        std::lock_guard<std::mutex> painting(m_link->m_paintMutex);
        {
            std::lock_guard<std::mutex> lock(m_link->m_mutex);
            m_link->m_target = m_widget->size();
        }
        m_link->TellReady();
        return false;
    }
    if (event->type() == QEvent::Paint)
        return Paint(*static_cast<QPaintEvent*>(event));
    return false;
}

QRect CRendaxView::PictureRect(QSize shown, const QRect& area)
{
    if (shown.isEmpty() || area.isEmpty())
        return QRect();
    QRect target(QPoint(0, 0), shown.scaled(area.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    target.moveCenter(area.center());
    return target;
}

void CRendaxView::RepaintPicture()
{
    QSize shown;
    {
        std::lock_guard<std::mutex> lock(m_link->m_mutex);
        shown = m_link->ShownLocked();
    }
    // The bars stay as they are only where this widget's own paint on screen left them for a
    // picture at this place; anything else (a resize, a paint put off, a render into a grab)
    // has forgotten that place, and the whole widget is painted.
    const QRect target = PictureRect(shown, m_widget->rect());
    // The widget is marked opaque here, between paints, where the window takes note of it for
    // its next pass: marked while a paint (or a render of the window into a grab) is under way,
    // the window may go on counting it as see-through and paint its parents over the bars.
    if (!target.isEmpty())
        SetCovered(true);
    if (m_covered && !target.isEmpty() && target == m_barsAround)
        m_widget->update(target);
    else
        m_widget->update();
}

bool CRendaxView::PaintsOnScreen(const QPainter& painter) const
{
    // A paint of the widget lands in its window's backing store; a render (a grab of the window,
    // a drag picture) paints the same into a picture of its own, which never reaches the screen.
    QPaintEngine* engine = painter.paintEngine();
    QBackingStore* store = m_widget->backingStore();
    return engine && store && engine->paintDevice() == store->paintDevice();
}

void CRendaxView::NoteBars(const QPaintEvent& event, const QRect& target, bool onScreen)
{
    if (!onScreen)
        return;
    const QRect area = m_widget->rect();
    if (event.region().rectCount() == 1 && event.rect().contains(area))
        m_barsAround = target;
    else if (target != m_barsAround)
        m_barsAround = QRect();
}

void CRendaxView::PaintLeftUndone(const QPaintEvent& event)
{
    // What the paint was to cover keeps what it showed: reaching beyond the picture, the next
    // repaint covers the whole widget.
    if (!m_barsAround.contains(event.rect()))
        m_barsAround = QRect();
}

void CRendaxView::GiveBackLook()
{
    SetCovered(false);
}

void CRendaxView::SetCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    if (!m_wasOpaque)
        m_widget->setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

bool CRendaxView::Paint(const QPaintEvent& event)
{
    std::lock_guard<std::mutex> painting(m_link->m_paintMutex);
    // The decode thread is writing the next picture into the one shown: what the widget shows
    // stays, and the paint is made again at the repaint clock's next tick.
    std::unique_lock<std::mutex> pictureFree(m_link->m_pictureMutex, std::try_to_lock);
    if (!pictureFree.owns_lock()) {
        PaintLeftUndone(event);
        m_link->RepaintLater();
        return m_covered;
    }
    QImage picture;
    QRect part;
    QSize frameSize; // the size the frame is shown at
    int color[4] = {};
    {
        std::lock_guard<std::mutex> lock(m_link->m_mutex);
        if (m_link->m_active) {
            picture = m_link->m_picture;
            // A reference of its own: the decode thread may put a newer frame in the link
            // while this one is scaled, and the decoder reuses a frame only once nobody holds it.
            const AVFrame* frame = m_link->m_frame;
            if (m_painting && frame && frame->buf[0] && av_frame_ref(m_painting, frame) >= 0) {
                part = m_link->m_framePart;
                frameSize = m_link->ShownLocked();
                std::copy(m_link->m_frameColor, m_link->m_frameColor + 4, color);
            }
            m_link->m_painted = true;
        }
    }
    CFrameScaler::Source source;
    const bool haveFrame = m_painting && m_painting->buf[0];
    const bool frameShown = haveFrame && CFrameScaler::Cut(m_painting, part, source);
    if (picture.isNull() && !frameShown) {
        if (haveFrame)
            av_frame_unref(m_painting);
        m_barsAround = QRect();
        // This paint was prepared as opaque, so nothing beneath was painted: once more with
        // the parents, now that the widget shows its own look.
        if (m_covered) {
            SetCovered(false);
            m_widget->update();
        }
        return false;
    }
    // The port may scale the picture it held back while this one waited.
    m_link->TellReady();
    // Letterboxed: a frame is scaled now to fit the widget; a picture was scaled by the decode
    // thread to fit the size the widget had then.
    QPainter painter(m_widget);
    const bool onScreen = PaintsOnScreen(painter);
    const QRect area = m_widget->rect();
    // A frame is shown at its aspect; a picture was scaled to it already.
    const QSize shown = frameShown ? frameSize : picture.size();
    const QRect target = PictureRect(shown, area);
    if (frameShown) {
        const QSize written = CFrameScaler::Written(part.size(), target.size());
        if (!m_scaler.Prepare(source, written, color)) {
            av_frame_unref(m_painting);
            PaintLeftUndone(event);
            return m_covered;
        }
        if (ScaleIntoDevice(painter, target, source, written))
            ++m_link->m_drawnInPlace;
        else
            ScaleThroughPicture(painter, target, source, written);
        av_frame_unref(m_painting);
    } else {
        painter.drawImage(target, picture);
        // The decode thread scales for this tile now: the planes and contexts the view scaled
        // frames with would only be kept.
        m_scaler.Free();
    }
    // Only the bars around the picture are filled, and only when the paint reaches them (a new
    // picture at the place of the last one repaints its own rectangle): every pixel is written
    // once, and no region is built for it.
    if (target != area && !target.contains(event.rect())) {
        const QRect bars[] = {
            QRect(area.left(), area.top(), area.width(), target.top() - area.top()),
            QRect(area.left(), target.bottom() + 1, area.width(), area.bottom() - target.bottom()),
            QRect(area.left(), target.top(), target.left() - area.left(), target.height()),
            QRect(target.right() + 1, target.top(), area.right() - target.right(), target.height()),
        };
        for (const QRect& bar : bars) {
            if (bar.width() > 0 && bar.height() > 0)
                painter.fillRect(bar, Qt::black);
        }
    }
    NoteBars(event, target, onScreen);
    ++m_link->m_drawn;
    return true;
}

bool CRendaxView::ScaleIntoDevice(QPainter& painter, const QRect& target, const CFrameScaler::Source& source,
                                  QSize written)
{
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QTransform& transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || painter.hasClipping())
        return false;
    const QRect placed = target.translated(qRound(transform.dx()), qRound(transform.dy()));
    // The scaler writes whole blocks of pixels: past the picture's right edge, within the row.
    const int reach = CFrameScaler::RowReach(written.width());
    const qsizetype rowPixels = image->bytesPerLine() / 4;
    // And one row below an odd height.
    const int below = written.height() - placed.height();
    if (!image->rect().contains(placed) || placed.left() + reach > rowPixels
        || placed.bottom() + below >= image->height())
        return false;
    // The paint may be clipped to a part of the widget (a child repainted over it): pixels
    // outside the clip belong to what was painted over them.
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty() && !(QRegion(placed) - clip).isEmpty())
        return false;
    // What the scaler writes beside and below the picture is put back as it was (a bar, a
    // border or the next widget).
    const int beside = reach - placed.width();
    const int besideLeft = placed.right() + 1;
    const qsizetype stride = image->bytesPerLine();
    uchar* rows = image->bits() + placed.top() * stride;
    uchar* rowBelow = rows + placed.height() * stride + placed.left() * 4;
    const size_t besidePixels = static_cast<size_t>(beside) * placed.height();
    m_edge.resize(besidePixels + static_cast<size_t>(below) * reach);
    for (int y = 0; beside > 0 && y < placed.height(); ++y)
        std::memcpy(&m_edge[static_cast<size_t>(y) * beside], rows + y * stride + besideLeft * 4, beside * 4);
    if (below > 0)
        std::memcpy(&m_edge[besidePixels], rowBelow, static_cast<size_t>(reach) * 4);
    m_scaler.Scale(source, rows + placed.left() * 4, static_cast<int>(stride));
    for (int y = 0; beside > 0 && y < placed.height(); ++y)
        std::memcpy(rows + y * stride + besideLeft * 4, &m_edge[static_cast<size_t>(y) * beside], beside * 4);
    if (below > 0)
        std::memcpy(rowBelow, &m_edge[besidePixels], static_cast<size_t>(reach) * 4);
    return true;
}

void CRendaxView::ScaleThroughPicture(QPainter& painter, const QRect& target, const CFrameScaler::Source& source,
                                      QSize written)
{
    // Only for this paint: a picture kept would double what the tile holds.
    QImage picture;
    QImage& canvas = CFrameScaler::Canvas(picture, target.size(), written.width());
    if (canvas.isNull())
        return;
    m_scaler.Scale(source, canvas.bits(), static_cast<int>(canvas.bytesPerLine()));
    painter.drawImage(target.topLeft(), canvas);
}
