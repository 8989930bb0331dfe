// The pages' block layouts against the configuration library's field tables: every named
// field a page edits lies where the library puts it, and every block has the library's size.
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/general/CChannelModeConfig.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "ground/CGlobalLogic.h"
#include "ground/IDeviceConfigLogic.h"
#include "tvwall/DigitalChannelBlock.h"

#include "devices/ConfigIdBlocks.h"

#include "Varnel.h"
#include "VarnelSchema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

int commandOf(int id)
{
    return 31000 + id;
}

const ConfigIdBlock* libraryBlock(int id)
{
    for (const ConfigIdBlock& block : kConfigIdBlocks)
        if (block.id == id)
            return &block;
    return nullptr;
}

// Where the schema puts the fields of an id's block: each of the id's structures, side by side
// in the library's order, with its fields at their places.
struct BlockLayout {
    std::vector<varnel::Field> fields;
    int modelled = 0; // the bytes the structures cover; a block may carry more, unread
};

BlockLayout layoutOf(const ConfigIdBlock& block)
{
    BlockLayout layout;
    for (const int command : block.commands) {
        const varnel::Schema* schema = command ? varnel::SchemaForCommand(command) : nullptr;
        if (!schema)
            break;
        for (varnel::Field field : schema->fields) {
            field.offset += static_cast<uint32_t>(layout.modelled);
            layout.fields.push_back(std::move(field));
        }
        layout.modelled += static_cast<int>(schema->size);
    }
    return layout;
}

// A block as the device sends it: each structure's fields at the schema's defaults.
QByteArray deviceBlock(const ConfigIdBlock& block)
{
    QByteArray bytes(block.size, '\0');
    int at = 0;
    for (const int command : block.commands) {
        const varnel::Schema* schema = command ? varnel::SchemaForCommand(command) : nullptr;
        if (!schema)
            break;
        EXPECT_EQ(varnel::FromObject(*schema, varnel::DefaultObject(*schema), bytes.data() + at), 0);
        at += static_cast<int>(schema->size);
    }
    return bytes;
}

// True when `width` bytes at `at` are fields of the layout: one the schema has at that place
// with that width, or a run of them end to end (a table read whole); a part of an address or a
// byte area (masks, tables); the first byte of a text (whether it is empty); or bytes past the
// structures the library models, which a block carries as they came.
bool isSchemaField(const BlockLayout& layout, int at, int width)
{
    if (at >= layout.modelled)
        return true;
    int end = at;
    for (bool found = true; found && end < at + width;) {
        found = false;
        for (const varnel::Field& field : layout.fields) {
            const int offset = static_cast<int>(field.offset);
            const int size = static_cast<int>(field.size);
            if (offset == end && end + size <= at + width) {
                end += size;
                found = true;
                break;
            }
            const bool parts = field.type == varnel::FieldType::Bytes || field.type == varnel::FieldType::Ipv4;
            const bool emptiness = field.type == varnel::FieldType::Text && offset == at && width == 1;
            if (end == at && ((parts && at >= offset && at + width <= offset + size) || emptiness))
                return true;
        }
    }
    return end == at + width;
}

// The fields touched in blocks of the walked page's size: its own and the copies it edits.
int g_walkedSize = 0;
std::vector<std::pair<int, int>> g_touched;

void noteTouched(const char*, int size, int at, int width)
{
    if (size == g_walkedSize)
        g_touched.emplace_back(at, width);
}

} // namespace

// Every id the library knows and every row of the page table, walked whole: a page added
// with a size of its own is checked without a line here.
TEST(ConfigLayouts, EveryIdsBlockIsTheLibrarysSize)
{
    for (const ConfigIdBlock& library : kConfigIdBlocks) {
        // 0: the window lets replies of any size through.
        const int pages = cfg::blockSize(library.id);
        if (pages != 0) {
            EXPECT_EQ(pages, library.size) << "configuration id " << library.id;
        }
    }
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        if (row.id < 0)
            continue; // a container, without a block of its own
        EXPECT_GE(ConfigIdBlockSize(row.id), 0) << "configuration id " << row.id << " is not the library's";
        if (row.size != 0) {
            EXPECT_EQ(row.size, ConfigIdBlockSize(row.id)) << "configuration id " << row.id << " of the page table";
        }
    }
    // The sizes other rooms keep for the blocks they exchange themselves.
    const struct {
        const char* name;
        int id;
        int size;
    } kept[] = {
        {"the encode layout", cfg::IdEncode, gen::encode::kSize},
        {"the channel mode page", cfg::IdChannelMode, CChannelModeConfig::kBlockSize},
        {"the Wi-Fi search", cfg::IdWifiSearch, IDeviceConfigLogic::kWifiListSize},
        {"the facade's digital channels", cfg::IdDigitalChannels, CGlobalLogic::kDigitalChannelBlockSize},
        {"the TV wall's digital channels", cfg::IdDigitalChannels, DigitalChannelBlock::kSize},
        {"the TUTK layout", cfg::IdTutk, static_cast<int>(sizeof(cfg::Tutk))},
    };
    for (const auto& c : kept)
        EXPECT_EQ(c.size, ConfigIdBlockSize(c.id)) << c.name << ", configuration id " << c.id;
}

TEST(ConfigLayouts, BlockSizesAreTheLibrarysStructureSizes)
{
    for (const int id : {0, 44, 45, 46, 47, 48, 49, 65}) {
        const varnel::Schema* schema = varnel::SchemaForCommand(commandOf(id));
        ASSERT_NE(schema, nullptr) << id;
        EXPECT_EQ(cfg::blockSize(id), static_cast<int>(schema->size)) << id;
    }
    // Requests without a block of their own pass at any size.
    for (const int id : {6, 13, 23, 33, 50, 53, 59, 63, 64, 69, 93})
        EXPECT_EQ(cfg::blockSize(id), 0) << id;
}

// Every page of the page table, loaded with a block as the device sends it and saved again:
// each field it reads or writes lies where the configuration library's schema has a field, with
// the schema's width. The pages' offsets are the library's structures, so a field that moves
// there moves in the page too; what this holds is every place a page still reckons itself (a
// view of its own, a stride, a width). A page added to the table is walked without a line here.
TEST(ConfigLayouts, EveryFieldAPageTouchesIsWhereTheSchemaPutsIt)
{
    // Fields a page touches that the schema does not name, each with why (-1: any place).
    const struct {
        int id;
        int at;
        const char* why;
    } unnamed[] = {
        {cfg::IdEncode, gen::encode::kProfiles + gen::encode::kProfileSize * gen::encode::kDeviceProfile,
         "the device's own encode profile, which the library carries without a name"},
        {cfg::IdDigitalChannels, static_cast<int>(offsetof(DIGIT_CHANNEL_CONFIG_INFO, channels)),
         "the first channel's record, copied whole over the others when \"All\" is saved, its unnamed bytes with it"},
    };
    const auto named = [&unnamed](int id, int at) {
        return std::none_of(std::begin(unnamed), std::end(unnamed),
                            [id, at](const auto& u) { return u.id == id && (u.at == at || u.at < 0); });
    };
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    int walked = 0;
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        if (row.id < 0 || !row.create)
            continue;
        SCOPED_TRACE("configuration id " + std::to_string(row.id));
        const ConfigIdBlock* block = libraryBlock(row.id);
        ASSERT_NE(block, nullptr) << "the library does not know the id";
        ASSERT_NE(block->commands[0], 0) << "the library names no structure for the id's block";
        const BlockLayout layout = layoutOf(*block);
        std::unique_ptr<QWidget> widget(row.create(nullptr));
        auto* page = qobject_cast<CConfigPageBase*>(widget.get());
        ASSERT_NE(page, nullptr);
        page->setSelection(1, 0);
        QByteArray reply = deviceBlock(*block);
        reply.resize(page->blockSize(), '\0');

        g_touched.clear();
        g_walkedSize = page->blockSize();
        CBlockFields::setWatch(&noteTouched);
        page->onUpdateConfig(row.id, 1, 0, reply.data());
        page->onSaveConfig();
        CBlockFields::setWatch(nullptr);

        // The SPVMN page carries its block whole and edits nothing of it.
        EXPECT_TRUE(!g_touched.empty() || row.id == cfg::IdSpvmn) << "the page touched no field";
        for (const auto& [at, width] : g_touched)
            EXPECT_TRUE(isSchemaField(layout, at, width) || !named(row.id, at))
                << "the page touches " << width << " bytes at " << at << ", where the schema has no such field";
        ++walked;
    }
    EXPECT_GT(walked, 0);
}

TEST(BlockFields, AccessesOutsideTheBlockReadZeroAndWriteNothing)
{
    QByteArray block(8, '\x11');
    CBlockFields fields(block);
    const struct {
        int at;
        int width;
        bool inside;
    } cases[] = {{0, 4, true}, {4, 4, true}, {5, 4, false}, {-1, 1, false}, {8, 1, false}, {7, 1, true}, {0, 9, false}};
    for (const auto& c : cases)
        EXPECT_EQ(fields.contains(c.at, c.width), c.inside) << c.at << "+" << c.width;
    EXPECT_EQ(fields.int32(5), 0);
    EXPECT_EQ(fields.byte(-1), 0);
    fields.setInt32(5, -1);
    fields.setByte(8, 0);
    fields.setText(6, 4, QStringLiteral("abc"));
    EXPECT_EQ(block, QByteArray(8, '\x11'));
    // Little-endian whatever the machine.
    fields.setInt32(0, 0x01020304);
    EXPECT_EQ(block.left(4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(fields.int32(0), 0x01020304);
    CBlockFields none(nullptr, 100);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.int32(0), 0);
}

TEST(BlockFields, TextsStayWithinTheirFieldAndWholeCharacters)
{
    QByteArray block(12, 'x');
    CBlockFields fields(block);
    // "ab" then a two-byte character that does not fit before the terminator.
    fields.setText(0, 4, QString::fromUtf8("ab\xc3\xa9"));
    EXPECT_EQ(block.left(5), QByteArray("ab\0\0x", 5));
    // A field the device reads by its width may be filled to the end.
    fields.setText(4, 4, QStringLiteral("wxyz"), false);
    EXPECT_EQ(block.mid(4, 5), QByteArray("wxyzx"));
    // A text without a terminator is read to the field's end, never past it.
    EXPECT_EQ(fields.text(4, 4), QStringLiteral("wxyz"));
    EXPECT_EQ(fields.text(0, 4), QStringLiteral("ab"));
}

TEST(BlockFields, ATextThatDoesNotFitIsRefusedWholeAndLeavesTheField)
{
    const struct {
        const char* name;
        QString text;
        int width;
        bool terminated;
        bool fits;
    } cases[] = {
        {"with its terminator", QStringLiteral("abc"), 4, true, true},
        {"one byte over with the terminator", QStringLiteral("abcd"), 4, true, false},
        {"full width without a terminator", QStringLiteral("abcd"), 4, false, true},
        {"one byte over the full width", QStringLiteral("abcde"), 4, false, false},
        {"a character whose bytes run over", QString::fromUtf8("ab\xc3\xa9"), 4, true, false},
        {"the same character at full width", QString::fromUtf8("ab\xc3\xa9"), 4, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray block(6, 'x');
        CBlockFields fields(block);
        EXPECT_EQ(CBlockFields::textFits(c.text, c.width, c.terminated), c.fits);
        EXPECT_EQ(fields.setTextIfFits(1, c.width, c.text, c.terminated), c.fits);
        if (c.fits)
            EXPECT_EQ(fields.text(1, c.width), c.text);
        else
            EXPECT_EQ(block, QByteArray(6, 'x'));
        EXPECT_EQ(block.front(), 'x');
        EXPECT_EQ(block.back(), 'x');
    }
    // Never outside the block, even for a text that fits.
    QByteArray small(4, 'x');
    CBlockFields fields(small);
    EXPECT_FALSE(fields.setTextIfFits(2, 4, QStringLiteral("a")));
    EXPECT_EQ(small, QByteArray(4, 'x'));
}
