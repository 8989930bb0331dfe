// The filter that keeps repeated H.264 parameter sets from the decoder, on hand-made access
// units: what is dropped, and that everything else arrives byte for byte.
#include "CParamSetFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Unit = std::vector<unsigned char>;

// The low five bits of the byte after each start code give the NAL type: 0x67 is 7 (SPS), 0x68 is
// 8 (PPS), 0x65 is 5 (IDR slice), 0x41 is 1 (other slice). Each "other" set differs from its twin
// in one byte at equal length, so only comparing contents tells them apart.
const Unit kSps = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x1E, 0xDA};
const Unit kOtherSps = {0, 0, 0, 1, 0x67, 0x42, 0xC0, 0x15, 0xDA};
const Unit kPps = {0, 0, 0, 1, 0x68, 0xCE, 0x3C, 0x80};
const Unit kOtherPps = {0, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
// Slices have three-byte start codes where the sets have four, so both lengths are met; the 0, 0,
// 3 inside is payload, not a start code.
const Unit kIdr = {0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x00, 0x03, 0x01, 0x21};
const Unit kSlice = {0, 0, 1, 0x41, 0x9A, 0x02};

Unit Join(std::initializer_list<Unit> units)
{
    Unit all;
    for (const Unit& unit : units)
        all.insert(all.end(), unit.begin(), unit.end());
    return all;
}

} // namespace

TEST(ParamSetFilter, DropsOnlyWhatRepeatsTheLastSetOfItsKind)
{
    struct Case {
        std::string name;
        std::vector<Unit> sent; // access units, in order
        Unit lastOut;           // what the last one becomes
        // Counts parameter sets, not bytes: a repeated SPS and PPS make 2.
        uint32_t lastDropped;
    };
    // A PPS depends on its SPS, so a changed SPS lets even an identical PPS through, with 0
    // dropped.
    const Case cases[] = {
        {"a key frame repeating both sets", {Join({kSps, kPps, kIdr}), Join({kSps, kPps, kIdr})}, kIdr, 2},
        {"a new PPS goes through",
         {Join({kSps, kPps, kIdr}), Join({kSps, kOtherPps, kIdr})},
         Join({kOtherPps, kIdr}),
         1},
        {"a new SPS brings the same PPS through",
         {Join({kSps, kPps, kIdr}), Join({kOtherSps, kPps, kIdr})},
         Join({kOtherSps, kPps, kIdr}),
         0},
        {"only the last PPS counts", {Join({kPps, kOtherPps}), Join({kPps, kIdr})}, Join({kPps, kIdr}), 0},
        {"frames between key frames are untouched", {Join({kSps, kPps, kIdr}), kSlice}, kSlice, 0},
        {"nothing but repeated sets leaves nothing", {Join({kSps, kPps}), Join({kSps, kPps})}, Unit(), 2},
        {"bytes before the first start code stay",
         {Join({kSps, kPps}), Join({{9, 9}, kSps, kIdr})},
         Join({{9, 9}, kIdr}),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, as sets remembered from the case before would change the
        // counts.
        CParamSetFilter filter;
        const unsigned char* out = nullptr;
        size_t size = 0;
        uint32_t dropped = 0;
        // Each call overwrites the results, so only the last unit's are checked; earlier units
        // just set what the filter remembers.
        for (const Unit& unit : c.sent)
            dropped = filter.Filter(unit.data(), unit.size(), out, size);
        EXPECT_EQ(Unit(out, out + size), c.lastOut);
        EXPECT_EQ(dropped, c.lastDropped);
    }
}

TEST(ParamSetFilter, AfterAResetEverySetGoesThroughAgain)
{
    CParamSetFilter filter;
    const Unit key = Join({kSps, kPps, kIdr});
    const unsigned char* out = nullptr;
    size_t size = 0;
    filter.Filter(key.data(), key.size(), out, size);
    filter.Reset();
    // Without the reset this second pass would drop 2, as the first table case shows.
    EXPECT_EQ(filter.Filter(key.data(), key.size(), out, size), 0u);
    EXPECT_EQ(Unit(out, out + size), key);
}
