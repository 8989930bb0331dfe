/*
 * Pairs the given name, unchanged, with one fixed key.
 */
#include "SingleInstanceKeys.h"

SingleInstanceKeys singleInstanceKeys(const QString& applicationName)
{
    // Filled by position, so the struct's field order matters.
    return SingleInstanceKeys{applicationName, QStringLiteral("SystemObject")};
}
