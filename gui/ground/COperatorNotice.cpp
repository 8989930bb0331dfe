#include "ground/COperatorNotice.h"

#include <QThread>

COperatorNotice* COperatorNotice::instance()
{
    static COperatorNotice notices;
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
