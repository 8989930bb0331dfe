#include "ConfigIdSizes.h"

#include "ConfigPageTable.h"

namespace cfg {

namespace {

// The ids without a row in the page table (whose rows hold their pages' sizes): the main
// panel's capability block, the blocks of pages their containers make themselves, and the
// answers of requests. Ids 6, 12, 13, 23, 33, 50, 51, 53 to 59, 63, 64 and everything from 69 on
// are requests or variable answers without a block of their own: they are in neither list.
constexpr IdSize kSizes[] = {
    {0, 150}, {11, 516}, {14, 216}, {15, 1720}, {16, 332}, {17, 208}, {18, 16},
    {19, 420}, {20, 4484}, {21, 1380}, {22, 232}, {24, 56}, {25, 140}, {26, 228},
    {27, 140}, {28, 2104}, {29, 144}, {30, 9064}, {31, 212}, {32, 168}, {38, 14},
    {41, 3915212}, {60, 721972}, {61, 1239336}, {62, 216}, {68, 13696},
};

} // namespace

int blockSize(int id)
{
    if (const PageRow* row = pageRowOf(id); row && row->size > 0)
        return row->size;
    for (const IdSize& entry : kSizes)
        if (entry.id == id)
            return entry.size;
    return 0;
}

} // namespace cfg
