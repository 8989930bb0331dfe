/*
 * A bare QObject class whose Q_OBJECT macro makes moc generate its meta object.
 */
#pragma once

#include <QObject>

class CJoinedPartOne : public QObject
{
    Q_OBJECT
};
