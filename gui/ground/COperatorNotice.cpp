#include "ground/COperatorNotice.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QThread>

COperatorNotice* COperatorNotice::instance()
{
    static COperatorNotice notices;
    // Whatever thread asks first, the board lives on the application's thread, whose event loop
    // outlives any library thread that raises a notice.
    static const bool onAppThread = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            notices.moveToThread(app->thread());
        return true;
    }();
    (void)onAppThread;
    return &notices;
}

namespace {

// A receiver connected directly (a lambda without a context, a spy) would otherwise run on the
// library's thread beside the GUI thread's own work; the board emits only on its own thread.
template <typename Signal>
void emitOnBoardThread(Signal signal, const QString& text)
{
    COperatorNotice* board = COperatorNotice::instance();
    if (QThread::currentThread() == board->thread()) {
        emit(board->*signal)(text);
        return;
    }
    QMetaObject::invokeMethod(
        board, [board, signal, text] { emit(board->*signal)(text); }, Qt::QueuedConnection);
}

} // namespace

void COperatorNotice::raise(const QString& text)
{
    emitOnBoardThread(&COperatorNotice::message, text);
}

void COperatorNotice::raiseLasting(const QString& text)
{
    COperatorNotice* board = instance();
    if (QThread::currentThread() == board->thread()) {
        board->deliverLasting(text);
        return;
    }
    QMetaObject::invokeMethod(
        board, [board, text] { board->deliverLasting(text); }, Qt::QueuedConnection);
}

void COperatorNotice::deliverLasting(const QString& text)
{
    if (isSignalConnected(QMetaMethod::fromSignal(&COperatorNotice::lastingMessage))) {
        emit lastingMessage(text);
        return;
    }
    // Few and short: what went wrong before anything could show it, at most a store or two.
    constexpr qsizetype kHeldMost = 32;
    if (!m_heldLasting.contains(text) && m_heldLasting.size() < kHeldMost)
        m_heldLasting << text;
}

QStringList COperatorNotice::takeHeldLasting()
{
    COperatorNotice* board = instance();
    QStringList held;
    held.swap(board->m_heldLasting);
    return held;
}
