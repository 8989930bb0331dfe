// The link between a port's decode thread and the widget it draws into. The decode thread
// offers the newest picture under a short lock and marks the link for the one repaint clock
// that all links share; the widget paints it on the GUI thread from an event filter, beneath
// its own children. The picture is either one the decode thread scaled to the widget's size,
// or a frame the view scales as it paints, straight into the window's image: the decoded
// frame itself, or its planes the decode thread shrank to the widget's size. The widget is looked up by
// its native handle or the surface number it carries, on the GUI thread, and watched, so a widget deleted while playing is never
// touched.
#ifndef RENDAX_CRENDAXVIEW_H
#define RENDAX_CRENDAXVIEW_H

#include "CFrameScaler.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CRendaxView;
class QPaintEvent;
class QPainter;
struct AVFrame;

class CViewLink : public std::enable_shared_from_this<CViewLink>
{
public:
    CViewLink();
    ~CViewLink();
    CViewLink(const CViewLink&) = delete;
    CViewLink& operator=(const CViewLink&) = delete;

    // Called on the GUI thread when the view may take a picture it could not before: it
    // learnt its size or painted the one it held.
    using ReadyFn = void (*)(void* user);

    // Binds a link to the widget of `window` (on the GUI thread, later when called from
    // another one). Null without a QApplication or for window 0: the port decodes without
    // drawing. `ready` is never called once Detach has returned.
    static std::shared_ptr<CViewLink> Attach(uint64_t window, ReadyFn ready = nullptr, void* readyUser = nullptr);
    // Ends the link: once it returns no picture of this link is painted any more.
    static void Detach(const std::shared_ptr<CViewLink>& link);

    // The size to scale to; empty while the widget is unknown or gone.
    QSize TargetSize();
    // Hands over the newest picture, replacing one not yet painted.
    void Offer(const QImage& picture);
    // Offer in two steps, for a picture kept while paints are held off: Keep hands it over and
    // says whether a repaint must be asked for, which AskRepaint does once they are let go (a
    // GUI thread woken sooner would find the picture still held).
    bool Keep(const QImage& picture);
    // Keep for a decoded frame the view scales while it paints: `part` of it is shown, with
    // the colour settings `color`. The link keeps a reference to the frame, so the decoder
    // does not write into it until a newer one takes its place. `shown`, when given, is the
    // size the picture is shown at, for planes shrunk for the tile already: they are written
    // at `part`'s size, a column or a row more than `shown` where the scaler wants even sizes.
    bool KeepFrame(const AVFrame* frame, const QRect& part, const int color[4], QSize shown = QSize());
    void AskRepaint();
    void DropPicture();
    // True while the picture last offered has not been painted yet.
    bool PictureWaiting();
    // Decode thread: while the returned lock is held no picture of this link is painted, and
    // TakePicture hands back the picture last offered so that the next one is scaled into it
    // in place. A tile so keeps one picture, instead of one being painted and one being filled.
    // A paint that comes meanwhile does not wait for the decode thread (which runs at a lower
    // priority and may be preempted while it writes): the widget keeps what it shows, and the
    // paint is made at the repaint clock's next tick.
    std::unique_lock<std::mutex> HoldPaints() { return std::unique_lock<std::mutex>(m_pictureMutex); }
    QImage TakePicture();
    uint32_t PicturesDrawn() const { return m_drawn.load(); }
    // Of those, the frames scaled straight into the image the widget is painted in.
    uint32_t PicturesDrawnInPlace() const { return m_drawnInPlace.load(); }

private:
    friend class CRendaxView;
    friend class CRepaintClock;
    static void Bind(const std::shared_ptr<CViewLink>& link, uint64_t window);
    static void PostToGui(const std::shared_ptr<CViewLink>& link, void (*action)(CViewLink&));
    // GUI thread: asks the widget to repaint if the link still shows a picture.
    void Repaint();
    // GUI thread: a paint had to be put off; the clock repaints at its next tick.
    void RepaintLater();
    // GUI thread, m_paintMutex held: tells the port, unless the link has ended.
    void TellReady();
    // The size the frame or picture held is shown at; under m_mutex.
    QSize ShownLocked() const;

    ReadyFn m_ready = nullptr;
    void* m_readyUser = nullptr;

    std::mutex m_mutex; // the fields below, held only for copies
    QImage m_picture;
    AVFrame* m_frame; // a decoded frame instead of m_picture, unless empty
    QRect m_framePart;
    QSize m_frameShown; // empty: the frame's part at its aspect
    int m_frameColor[4] = {};
    QSize m_target;
    bool m_active = true;
    bool m_updateQueued = false;
    bool m_painted = true;     // m_picture has been painted
    std::mutex m_paintMutex;   // held while a picture of this link is painted, or the port told
    std::mutex m_pictureMutex; // held while the shown picture is written or painted
    std::atomic<uint32_t> m_drawn{0};
    std::atomic<uint32_t> m_drawnInPlace{0};
    QPointer<CRendaxView> m_view; // GUI thread only
};

// The one clock that repaints every widget with a new picture, on the GUI thread: a decode
// thread only marks its link; the clock runs while pictures come and stops when a tick finds
// none, so 64 tiles cost one timer event per tick instead of one posted event per frame. A
// picture that comes while the clock rests (no pass for a tick) is repainted at once, from the
// call that wakes it, and the clock rests again: a single stream then wakes the GUI thread once
// per picture, not once more for an empty tick after it. One that comes sooner starts the
// clock, which repaints it with the pictures that follow at the end of the tick. A wall of
// tiles gets its pictures in bursts (the streams of one recorder are sent together): there the
// first picture after a rest is repainted a few milliseconds later, with the rest of its burst,
// so each burst costs the GUI thread one pass instead of two. The decode thread that serves
// neighbouring tiles wakes the GUI thread once it has decoded what their streams brought
// together; a burst so found whole is painted at once, one found in part is gathered first.
class CRepaintClock : public QObject
{
public:
    static constexpr int kIntervalMs = 15;
    static constexpr int kGatherMs = 4;
    // More views than this showing pictures make a wall, whose bursts are gathered. A grid of
    // even two to four tiles gets its pictures in bursts: painted one pass per burst, its
    // pictures are scaled one after another while the GUI thread's caches are warm, and the
    // window is flushed once, instead of the first picture in a pass of its own and the rest a
    // tick later.
    static constexpr int kLoneViews = 1;

    // Any thread: the link's widget is repainted now if the clock rests (from the GUI thread's
    // next pass through its loop unless `nowIfAsleep`), else at the next tick.
    static void Mark(const std::shared_ptr<CViewLink>& link, bool nowIfAsleep = true);
    ~CRepaintClock() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CRepaintClock(QObject* parent);
    // Repaints what is marked now when the clock has rested a tick since its last pass (a
    // wall's burst once it is in), else starts it to tick when that tick is over.
    static void Start();
    // Any thread: Start on the GUI thread, from its loop.
    static void PostStart();
    // Repaints the marked links; false when there were none. `alone`: a pass of its own, after
    // which the clock rests; else a tick, after which it rests only if there were none.
    bool RepaintMarked(bool alone);

    int m_timer = 0;
    int m_timerMs = 0;
    bool m_gathering = false;                      // the timer ends a burst's gathering, not a tick
    std::vector<std::shared_ptr<CViewLink>> m_due; // swapped with the marked list each tick
};

// Event filter on the target widget, owned by it.
class CRendaxView : public QObject
{
public:
    CRendaxView(QWidget* widget, std::shared_ptr<CViewLink> link);
    ~CRendaxView() override;
    QWidget* Widget() const { return m_widget; }
    // Asks for the paint of the picture last offered: only its rectangle while the widget shows
    // a picture at that same place with its bars around it, the whole widget otherwise.
    void RepaintPicture();
    // Where a picture of `shown`'s size is painted in `area`: fitted with its own ratio, centred.
    static QRect PictureRect(QSize shown, const QRect& area);
    // The widget paints its own look again (and its parents beneath it) once the link ends.
    void GiveBackLook();
    // Views bound to a widget now (changed on the GUI thread, read from any).
    static int Count() { return s_count.load(std::memory_order_relaxed); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Paint(const QPaintEvent& event);
    // True when `painter` paints the widget as it is shown, not a render of it elsewhere.
    bool PaintsOnScreen(const QPainter& painter) const;
    // After a picture was painted at `target`: what is known of the bars on screen.
    void NoteBars(const QPaintEvent& event, const QRect& target, bool onScreen);
    // A paint that returns having painted nothing (the widget keeps what it showed).
    void PaintLeftUndone(const QPaintEvent& event);
    // Scales the frame taken for this paint into `target` (widget coordinates) straight into
    // the image the painter writes to; false, having written nothing, when that image cannot
    // take it (no image or of another pixel format, a painter that scales, a clip that cuts the
    // picture). `written`: the size the scaler writes.
    bool ScaleIntoDevice(QPainter& painter, const QRect& target, const CFrameScaler::Source& source, QSize written);
    // The same through a picture of its own, drawn by the painter.
    void ScaleThroughPicture(QPainter& painter, const QRect& target, const CFrameScaler::Source& source, QSize written);
    // While a picture covers the whole widget it is marked opaque, so a new picture repaints
    // the widget alone instead of every parent beneath it first.
    void SetCovered(bool covered);

    QWidget* m_widget;
    std::shared_ptr<CViewLink> m_link;
    AVFrame* m_painting; // the link's frame, referenced while it is painted
    CFrameScaler m_scaler;
    std::vector<uint32_t> m_edge; // pixels beside and below the picture the scaler writes over
    bool m_covered = false;
    bool m_wasOpaque = false;
    // The picture's place while the widget's window holds the bars around it as painted for
    // it; empty when that is not known.
    QRect m_barsAround;
    static std::atomic<int> s_count;
};

#endif
