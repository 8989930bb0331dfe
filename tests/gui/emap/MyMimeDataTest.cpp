// The drag payload claims "id" and "mydata" whatever it holds.
#include "emap/MyMimeData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that both formats are claimed even when the payload is empty, so a drop target must look
// at the data itself, and that a camera's id is device and channel joined by an underscore.
TEST(MyMimeData, ClaimsItsFormatsEvenWithoutData)
{
    MyMimeData empty;
    EXPECT_TRUE(empty.hasFormat(QStringLiteral("id")));
    EXPECT_TRUE(empty.hasFormat(QStringLiteral("mydata")));
    EXPECT_TRUE(empty.data(QStringLiteral("id")).isEmpty());
    EXPECT_FALSE(empty.hasFormat(QStringLiteral("text/plain")));

    std::unique_ptr<MyMimeData> camera(MyMimeData::forCamera(12, 3));
    EXPECT_EQ(camera->data(QStringLiteral("id")), QByteArray("12_3"));
    EXPECT_FALSE(camera->hasFormat(QStringLiteral("text/plain")));
}

} // namespace
