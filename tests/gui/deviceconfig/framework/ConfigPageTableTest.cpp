// The page table against the pages it makes: a row's class is a page of the row's configuration
// id and block size, and the size checks of the window use the same size; the containers make
// their tabs, and place the further network services, from the rows.
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CEncodeSnapShotConfig.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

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

namespace {

// The class a row makes, by name.
QString classOfRow(const cfg::PageRow& row)
{
    QWidget parent;
    return QString::fromLatin1(row.create(&parent)->metaObject()->className());
}

} // namespace

TEST(ConfigPageTable, EveryPageIsOpenedUnderTheWindowsOneRight)
{
    // Device configuration: bit 3 of an operator's rights. No page asks for a right of its own,
    // so the window's check is the check of every page.
    EXPECT_EQ(cfg::windowRight(), 3);
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(rows[i].right, cfg::windowRight()) << rows[i].id;
}

TEST(ConfigPageTable, TheEncodeAndToolContainersMakeTheirTabsFromTheRows)
{
    struct Case {
        int function;
        std::function<QTabWidget*(QWidget*)> make;
    };
    const Case cases[] = {
        {fn::Encode, [](QWidget* parent) { return (new CEncodeConfig(parent))->tabs(); }},
        {fn::Tools, [](QWidget* parent) { return (new CToolManagerConfig(parent))->tabs(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        QWidget parent;
        QTabWidget* tabs = c.make(&parent);
        const char* context = tabs->parentWidget()->metaObject()->className();
        std::vector<const cfg::PageRow*> shown;
        for (const cfg::PageRow* row : cfg::partsOf(c.function))
            if (row->tab && row->capability != cfg::kPlacedOnly)
                shown.push_back(row);
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(tabs->count(), static_cast<int>(shown.size()));
        for (int i = 0; i < tabs->count(); ++i) {
            const cfg::PageRow& row = *shown[static_cast<std::size_t>(i)];
            EXPECT_EQ(tabs->tabText(i), QCoreApplication::translate(context, row.tab));
            EXPECT_EQ(QString::fromLatin1(tabs->widget(i)->metaObject()->className()), classOfRow(row));
            auto* page = qobject_cast<CConfigPageBase*>(tabs->widget(i));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->configId(), row.id);
        }
    }
    // The encode snapshot page is made with its container but shows no tab.
    QWidget parent;
    auto* encode = new CEncodeConfig(&parent);
    ASSERT_NE(encode->snapshotPage(), nullptr);
    EXPECT_EQ(encode->tabs()->indexOf(encode->snapshotPage()), -1);
}

TEST(ConfigPageTable, FurtherNetworkServicesArePlacedByTheirRows)
{
    QWidget parent;
    auto* network = new CNetworkConfig(&parent);
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        if (row.function != fn::Network || row.capability != cfg::kPlacedOnly)
            continue;
        SCOPED_TRACE(row.id);
        ++placed;
        CConfigPageBase* page = network->placePage(row.id);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(QString::fromLatin1(page->metaObject()->className()), classOfRow(row));
        EXPECT_EQ(page->parentWidget(), network);
        EXPECT_EQ(network->pageOf(row.id), page);
        EXPECT_EQ(network->placePage(row.id), page) << "placed once";
    }
    EXPECT_EQ(placed, 18);
    // The container's own tabs and other functions' pages are not placed by id.
    EXPECT_EQ(network->placePage(cfg::IdDas), nullptr);
    EXPECT_EQ(network->placePage(39), nullptr);
}
