#include "ground/COperatorNotice.h"

#include <QCoreApplication>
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
    emitOnBoardThread(&COperatorNotice::lastingMessage, text);
}
