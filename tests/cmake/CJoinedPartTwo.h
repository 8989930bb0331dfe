/*
 * A bare QObject class that gives its part a meta object from moc.
 */
#pragma once

#include <QObject>

class CJoinedPartTwo : public QObject
{
    Q_OBJECT
};
