// The page table against the pages it makes: a row's class is a page of the row's configuration
// id and block size, and the size checks of the window use the same size.
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigPageTable.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

TEST(ConfigPageTable, EachRowsClassIsAPageOfItsIdAndSize)
{
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    ASSERT_GT(count, 0);
    std::set<int> ids;
    QWidget parent;
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        SCOPED_TRACE(row.id);
        if (row.id >= 0) {
            EXPECT_TRUE(ids.insert(row.id).second) << "one row per configuration id";
            EXPECT_EQ(cfg::blockSize(row.id), row.size);
        }
        // A function's own page has a button unless nothing opens it; a tab has a caption.
        EXPECT_EQ(row.group != 0, row.label != nullptr);
        if (!row.create)
            continue;
        QWidget* made = row.create(&parent);
        ASSERT_NE(made, nullptr);
        if (auto* page = qobject_cast<CConfigPageBase*>(made)) {
            EXPECT_EQ(page->configId(), row.id);
            EXPECT_EQ(page->blockSize(), row.size);
        } else {
            EXPECT_EQ(row.id, -1) << "a container has no block of its own";
        }
    }
}
