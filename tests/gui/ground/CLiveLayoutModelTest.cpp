// The live layout model on its own: entries by tile index, the change signal, lookups limited
// to the tiles shown, and what asking, stopping and the library's reports leave in a tile.
#include "ground/CLiveLayoutModel.h"
#include "ground/TileBinding.h"

#include <QSignalSpy>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Tile = CLiveLayoutModel::Tile;

TEST(LiveLayoutModel, EntriesChangeByIndexAndReportOnlyRealChanges)
{
    CLiveLayoutModel model(4);
    QSignalSpy changed(&model, &CLiveLayoutModel::tileChanged);
    // The source and the state are set by separate calls and each reports once, which makes the
    // two signals counted below.
    model.setSource(2, 7, 3, 1);
    model.setState(2, CLiveLayoutModel::Playing);
    model.setState(2, CLiveLayoutModel::Playing); // the same again: no report
    // Members left out of the expected Tile keep their defaults, so this also checks that
    // setSource, unlike ask, does not mark the tile as asked.
    EXPECT_EQ(model.tile(2), (Tile{7, 3, 1, CLiveLayoutModel::Playing}));
    EXPECT_EQ(model.binding(2), TileBinding::pack(7, 3));
    // An ASSERT, because at(0) on the next line needs a recorded signal.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);

    // Clearing resets the source and the state together but reports a single change, taking the
    // count from 2 to 3.
    model.clear(2);
    EXPECT_EQ(model.tile(2), Tile());
    EXPECT_EQ(model.binding(2), 0);
    EXPECT_EQ(changed.count(), 3);
}

TEST(LiveLayoutModel, IndicesOutsideTheLayoutReadEmptyAndChangeNothing)
{
    CLiveLayoutModel model(2);
    QSignalSpy changed(&model, &CLiveLayoutModel::tileChanged);
    // With two tiles the valid indices are 0 and 1, so these are one below the range, the first
    // one past it and one far beyond.
    for (const int index : {-1, 2, 64}) {
        // The values themselves are acceptable ones, so the index alone can be the reason that
        // nothing changes.
        model.setSource(index, 5, 1, 0);
        model.setState(index, CLiveLayoutModel::Playing);
        model.setBinding(index, TileBinding::pack(5, 1));
        EXPECT_EQ(model.tile(index), Tile()) << index;
        EXPECT_EQ(model.binding(index), 0) << index;
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST(LiveLayoutModel, BindingsKeepEveryBitOfDeviceAndChannel)
{
    CLiveLayoutModel model(1);
    // Device 0xFFFFFF needs 24 bits and channel 255 needs 8, which together fill a 32-bit int.
    // Device 300 does not fit in one byte, and channel 0 is a channel like the others. The model
    // is not cleared in between, so each binding must fully replace the one before.
    for (const int binding : {TileBinding::pack(300, 2), TileBinding::pack(0xFFFFFF, 255), TileBinding::pack(1, 0)}) {
        model.setBinding(0, binding);
        EXPECT_EQ(model.binding(0), binding);
    }
}

TEST(LiveLayoutModel, AChannelIsFoundOnlyWherePlayingAmongTheTilesShown)
{
    CLiveLayoutModel model(9);
    // The same device and channel as tile 6 at a lower index: a search that ignored the state
    // would stop here and return 1.
    model.setSource(1, 7, 0, 0); // set but not playing
    model.setSource(6, 7, 0, 0);
    model.setState(6, CLiveLayoutModel::Playing);
    EXPECT_EQ(model.indexOf(7, 0, 9), 6);
    // The last argument is the number of tiles searched from index 0, so 4 covers tiles 0 to 3.
    EXPECT_EQ(model.indexOf(7, 0, 4), -1) << "tile 6 is hidden by a 4-tile split";
    EXPECT_EQ(model.indexOf(7, 1, 9), -1);
    EXPECT_EQ(model.indexOf(8, 0, 9), -1);
    EXPECT_EQ(model.indexOf(7, 0, 100), 6) << "a count above the layout reads the whole layout";
}

// Asks and stops come from the facade, opens and closes from the library, in either order
// around each other.
TEST(LiveLayoutModel, AnAskedTileStaysAskedUntilReleasedWhateverTheLibraryClosesMeanwhile)
{
    // The last member is the asked flag. It is kept apart from the state because the library's
    // reports change the state while the ask still stands.
    const Tile playing{7, 0, 0, CLiveLayoutModel::Playing, true};
    struct Case {
        const char* name;
        Tile before;
        // A function rather than a single call, so a row can run several steps in a fixed order.
        std::function<void(CLiveLayoutModel&)> act;
        Tile after;
    };
    const std::vector<Case> cases = {
        {"asked while playing: the look waits for the library", playing, [](CLiveLayoutModel& m) { m.ask(0, 7, 0, 1); },
         Tile{7, 0, 1, CLiveLayoutModel::Playing, true}},
        {"a stop's close after the next ask keeps the ask", Tile{7, 0, 1, CLiveLayoutModel::Playing, true},
         [](CLiveLayoutModel& m) { m.closed(0); }, Tile{7, 0, 1, CLiveLayoutModel::Idle, true}},
        {"released while playing: shown until the close", playing, [](CLiveLayoutModel& m) { m.release(0); },
         Tile{7, 0, 0, CLiveLayoutModel::Playing, false}},
        {"released and closed: empty", playing,
         [](CLiveLayoutModel& m) {
             // After the release the tile still reads Playing, no longer asked, and it is the
             // close that empties it.
             m.release(0);
             m.closed(0);
         },
         Tile()},
        {"closed then released (a refused open): empty", playing,
         [](CLiveLayoutModel& m) {
             // The other way round, the close leaves the tile Idle but still asked, and the
             // release then empties it. Both orders end with the same empty tile.
             m.closed(0);
             m.release(0);
         },
         Tile()},
        {"closed without an ask (a tour's window): empty", Tile{7, 0, 0, CLiveLayoutModel::Playing, false},
         [](CLiveLayoutModel& m) { m.closed(0); }, Tile()},
    };
    for (const Case& c : cases) {
        CLiveLayoutModel model(1);
        // The starting tile is set directly, so a row does not depend on the calls that would
        // normally lead to it.
        model.setTile(0, c.before);
        c.act(model);
        EXPECT_EQ(model.tile(0), c.after) << c.name;
    }
}

// The active tile is the model's too: one tile at a time, reported with the one it replaced.
TEST(LiveLayoutModel, OneTileIsActiveAndOnlyIndicesOfTheLayoutBecomeIt)
{
    CLiveLayoutModel model(4);
    QSignalSpy changed(&model, &CLiveLayoutModel::activeChanged);
    // -1 means that no tile is active, which is also how a new model starts.
    EXPECT_EQ(model.activeIndex(), -1);
    model.setActive(2);
    // Activating the active tile again is no change and adds no signal.
    model.setActive(2);
    // -2 is refused although -1 is accepted below, because -1 is the one value outside the layout
    // with a meaning. A refused index leaves tile 2 active.
    for (const int index : {-2, 4, 64})
        model.setActive(index);
    EXPECT_EQ(model.activeIndex(), 2);
    model.setActive(0);
    model.setActive(-1);
    EXPECT_EQ(model.activeIndex(), -1);
    // Six calls follow the spy's first use of setActive, yet three signals count: to 2, to 0 and
    // to none.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{-1, 2}));
    // A move between tiles is one report holding the old and the new index, with no step through
    // -1.
    EXPECT_EQ(changed.at(1), (QList<QVariant>{2, 0}));
    EXPECT_EQ(changed.at(2), (QList<QVariant>{0, -1}));
}

// A lost tile keeps its channel to reopen until it is asked again or given up; a refusal
// empties the tile it was about and only that one; a reconnecting tile stays asked for its
// channel until it plays, is asked again, stopped or lost with its device.
TEST(LiveLayoutModel, LostAndRefusedTilesKeepWhatTheirNextStepNeeds)
{
    // No longer asked, but the source stays, so the tile still knows what to reopen. That is what
    // sets it apart from an empty tile.
    const Tile lost{7, 2, 1, CLiveLayoutModel::Lost};
    // Opening is not stored as the state: it is what look() returns for an Idle tile that is
    // asked.
    const Tile opening{7, 2, 1, CLiveLayoutModel::Idle, true};
    // The last member is the reason the library gave. It stays when the tile is asked again and
    // goes when the tile plays, is released or is lost.
    const Tile reconnecting{7, 2, 1, CLiveLayoutModel::Reconnecting, true, -42};
    struct Case {
        const char* name;
        Tile before;
        std::function<void(CLiveLayoutModel&)> act;
        Tile after;
        // Checked besides the tile because look() derives its value from the state and the asked
        // flag together.
        CLiveLayoutModel::State look;
    };
    // Reports that name a device and channel take effect only on a tile holding them. A refusal
    // for channel 3 leaves the tile asked for channel 2 opening, while one for channel 2 empties
    // it and keeps -5. A report of opening carries no third value, so a tile that had 1 there
    // keeps it and an empty one keeps 0.
    const std::vector<Case> cases = {
        {"lost while playing", Tile{7, 2, 1, CLiveLayoutModel::Playing, true},
         [](CLiveLayoutModel& m) { m.lost(0, 7, 2, 1); }, lost, CLiveLayoutModel::Lost},
        {"the close of the lost window's stop", lost, [](CLiveLayoutModel& m) { m.closed(0); }, lost,
         CLiveLayoutModel::Lost},
        {"asked again: opening", lost, [](CLiveLayoutModel& m) { m.ask(0, 7, 2, 1); }, opening,
         CLiveLayoutModel::Opening},
        {"given up", lost, [](CLiveLayoutModel& m) { m.release(0); }, Tile(), CLiveLayoutModel::Idle},
        {"refused: empty, with the reason", opening, [](CLiveLayoutModel& m) { m.refused(0, 7, 2, -5); },
         Tile{0, 0, 0, CLiveLayoutModel::Idle, false, -5}, CLiveLayoutModel::Idle},
        {"a refusal about another channel is a close", opening, [](CLiveLayoutModel& m) { m.refused(0, 7, 3, -5); },
         opening, CLiveLayoutModel::Opening},
        {"playing clears the reason", Tile{0, 0, 0, CLiveLayoutModel::Idle, true, -5},
         [](CLiveLayoutModel& m) { m.opened(0, 7, 2); }, Tile{7, 2, 0, CLiveLayoutModel::Playing, true},
         CLiveLayoutModel::Playing},
        // The library tries the stream again by itself: the tile stays asked and keeps the reason.
        {"reconnecting after a failed open", opening, [](CLiveLayoutModel& m) { m.reconnecting(0, 7, 2, -42); },
         reconnecting, CLiveLayoutModel::Reconnecting},
        {"reconnecting with no reason given", Tile{7, 2, 1, CLiveLayoutModel::Playing, true},
         [](CLiveLayoutModel& m) { m.reconnecting(0, 7, 2, 0); }, Tile{7, 2, 1, CLiveLayoutModel::Reconnecting, true},
         CLiveLayoutModel::Reconnecting},
        {"a wait about another channel changes nothing", opening,
         [](CLiveLayoutModel& m) { m.reconnecting(0, 7, 3, -42); }, opening, CLiveLayoutModel::Opening},
        {"a wait of a tile no longer asked changes nothing", lost,
         [](CLiveLayoutModel& m) { m.reconnecting(0, 7, 2, -42); }, lost, CLiveLayoutModel::Lost},
        {"plays again", reconnecting, [](CLiveLayoutModel& m) { m.opened(0, 7, 2); },
         Tile{7, 2, 1, CLiveLayoutModel::Playing, true}, CLiveLayoutModel::Playing},
        {"asked again while reconnecting: opening", reconnecting, [](CLiveLayoutModel& m) { m.ask(0, 7, 2, 1); },
         Tile{7, 2, 1, CLiveLayoutModel::Idle, true, -42}, CLiveLayoutModel::Opening},
        {"stopped while reconnecting", reconnecting, [](CLiveLayoutModel& m) { m.release(0); }, Tile(),
         CLiveLayoutModel::Idle},
        {"its device lost while reconnecting", reconnecting, [](CLiveLayoutModel& m) { m.lost(0, 7, 2, 1); }, lost,
         CLiveLayoutModel::Lost},
    };
    for (const Case& c : cases) {
        CLiveLayoutModel model(1);
        model.setTile(0, c.before);
        c.act(model);
        EXPECT_EQ(model.tile(0), c.after) << c.name;
        // The stored tile and its look are separate expectations, so a failure tells whether the
        // transition or the derivation went wrong.
        EXPECT_EQ(model.tile(0).look(), c.look) << c.name;
    }
}

} // namespace
