#include "CJoinedPartOne.h"

#include "JoinedPartRegistry.h"

namespace {
// Named by nobody: only a join that takes every object of the part keeps it, and its class
// name comes from the part's moc object.
[[maybe_unused]] const bool s_joinedPartOneRegistered =
    registerJoinedPart(CJoinedPartOne::staticMetaObject.className());
} // namespace
