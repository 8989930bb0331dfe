// How a device table's width is shared among its text columns: every text whole where there is
// room and the rest to the growing column; in a narrow table the widest texts cut first, never a
// short one beside them; titles given up only when even they do not fit.
#include "devicemanager/CColumnFit.h"

#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct ColumnFitCase {
    const char* name;
    std::vector<CColumnFit::Need> needs;
    int room;
    std::size_t growing;
    std::vector<int> widths;
};

} // namespace

TEST(ColumnFit, SharesTheRoomByWhatEachColumnHolds)
{
    const ColumnFitCase cases[] = {
        // Name, serial, address, group, state: the spare 100 pixels go to the name.
        {"room for every text", {{50, 90}, {60, 60}, {50, 120}, {50, 80}, {50, 80}}, 530, 0, {190, 60, 120, 80, 80}},
        {"exactly the texts", {{50, 90}, {60, 60}, {50, 120}, {50, 80}, {50, 80}}, 430, 0, {90, 60, 120, 80, 80}},
        // 40 pixels short: the address (120) and the name (90) give way down to a common 85; the
        // state and the group (80) stay whole, as does the serial.
        {"the widest give way first",
         {{50, 90}, {60, 60}, {50, 120}, {50, 80}, {50, 80}},
         390,
         0,
         {85, 60, 85, 80, 80}},
        // Left-over pixels of the common width go to the growing column.
        {"rounding to the growing column",
         {{50, 90}, {60, 60}, {50, 120}, {50, 80}, {50, 80}},
         391,
         0,
         {86, 60, 85, 80, 80}},
        // Cut down to the titles: nothing goes below its title.
        {"down to the titles", {{50, 90}, {60, 60}, {50, 120}, {50, 80}, {50, 80}}, 260, 0, {50, 60, 50, 50, 50}},
        {"between the titles and the texts", {{50, 90}, {70, 70}, {50, 120}}, 190, 0, {60, 70, 60}},
        // Not even the titles fit: each in proportion to its title, never below the narrowest.
        {"titles do not fit", {{100, 200}, {50, 60}, {50, 60}}, 100, 0, {50, 40, 40}},
        {"no room", {{100, 200}, {50, 60}}, 0, 0, {40, 40}},
        {"an empty column keeps its title", {{60, 0}, {50, 100}}, 300, 1, {60, 240}},
        {"the growing column is not the first", {{50, 60}, {50, 70}}, 200, 1, {60, 140}},
    };
    for (const ColumnFitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> widths = CColumnFit::share(c.needs, c.room, c.growing);
        EXPECT_EQ(widths, c.widths);
        int least = 0;
        for (const CColumnFit::Need& need : c.needs)
            least += need.least;
        if (c.room >= least) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), c.room)
                << "the columns end at the table's edge";
        }
    }
}
