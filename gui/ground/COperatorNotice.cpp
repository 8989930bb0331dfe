#include "ground/COperatorNotice.h"

#include <QCoreApplication>
#include <QThread>

COperatorNotice* COperatorNotice::instance()
{
    static COperatorNotice notices;
    // Made wherever it is first asked for (a library thread raising the first notice, in a test
    // without the start-up), it belongs to the GUI thread: a board on a thread without an event
    // loop, or one that ended, would drop every notice queued to it.
    static const bool onGuiThread = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            notices.moveToThread(app->thread());
        return true;
    }();
    (void)onGuiThread;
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
    QMetaObject::invokeMethod(board, [board, signal, text] { emit(board->*signal)(text); }, Qt::QueuedConnection);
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
