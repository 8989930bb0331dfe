/*
 * Gathers class names in a function-local static list, which is built on first use and so is ready
 * for registrations during static initialisation.
 */
#include "JoinedPartRegistry.h"

QStringList& joinedPartClasses()
{
    static QStringList classes;
    return classes;
}

bool registerJoinedPart(const char* className)
{
    joinedPartClasses() << QString::fromLatin1(className);
    return true;
}
