#include "ConfigIdSizes.h"

namespace cfg {

namespace {

// Ids 6, 12, 13, 23, 33, 50, 51, 53 to 59, 63, 64 and everything from 69 on are requests or
// variable answers without a block of their own: they are not in the list.
constexpr IdSize kSizes[] = {
    {0, 150},     {1, 1072},    {2, 2980},    {3, 264},     {4, 84},       {5, 716},       {7, 472},
    {8, 2004},    {9, 212},     {10, 2980},   {11, 516},    {14, 216},     {15, 1720},     {16, 332},
    {17, 208},    {18, 16},     {19, 420},    {20, 4484},   {21, 1380},    {22, 232},      {24, 56},
    {25, 140},    {26, 228},    {27, 140},    {28, 2104},   {29, 144},     {30, 9064},     {31, 212},
    {32, 168},    {34, 10408},  {35, 1372},   {36, 1356},   {37, 8812},    {38, 14},       {39, 3915212},
    {40, 1376640},{41, 3915212},{42, 17172},  {43, 23288},  {44, 12828},   {45, 2720},     {46, 2580},
    {47, 2576},   {48, 166432}, {49, 528},    {52, 721972}, {60, 721972},  {61, 1239336},  {62, 216},
    {65, 3256},   {66, 3084},   {67, 65604},  {68, 13696},
};

} // namespace

const IdSize* idSizes(int& count)
{
    count = static_cast<int>(sizeof kSizes / sizeof kSizes[0]);
    return kSizes;
}

int blockSize(int id)
{
    for (const IdSize& entry : kSizes)
        if (entry.id == id)
            return entry.size;
    return 0;
}

} // namespace cfg
