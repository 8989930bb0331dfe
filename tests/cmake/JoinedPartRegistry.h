// Where the parts' classes put their names as the joined library is loaded.
#pragma once

#include <QStringList>

QStringList& joinedPartClasses();
bool registerJoinedPart(const char* className);
