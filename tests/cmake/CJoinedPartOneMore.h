/*
 * Another bare QObject class, which needs its own moc output to link.
 */
#pragma once

#include <QObject>

class CJoinedPartOneMore : public QObject
{
    Q_OBJECT
};
