#include "ground/COperatorNotice.h"

COperatorNotice* COperatorNotice::instance()
{
    static COperatorNotice notices;
    return &notices;
}

void COperatorNotice::raise(const QString& text)
{
    emit instance()->message(text);
}

void COperatorNotice::raiseLasting(const QString& text)
{
    emit instance()->lastingMessage(text);
}
