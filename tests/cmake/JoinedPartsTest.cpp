/*
 * Compares the sorted names as one string, so a missing, extra or doubled class fails whatever
 * order the registrations ran in.
 */
#include "JoinedPartRegistry.h"

#include <gtest/gtest.h>

TEST(JoinedParts, EveryObjectOfEveryPartIsInTheLibrary)
{
    QStringList classes = joinedPartClasses();
    classes.sort();
    EXPECT_EQ(classes.join(QStringLiteral(", ")).toStdString(), "CJoinedPartOne, CJoinedPartOneMore, CJoinedPartTwo");
}
