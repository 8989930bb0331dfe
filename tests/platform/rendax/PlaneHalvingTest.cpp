// Halving a picture plane: each pixel the rounded mean of its 2 x 2, every variant the same,
// in place or into another plane, and nothing written beyond the half picture.
#include "PlaneHalving.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

struct Variant {
    const char* name;
    RendaxHalvePlaneFn halve;
};

std::vector<Variant> Variants()
{
    std::vector<Variant> variants{{"plain", &RendaxHalvePlanePlain}, {"chosen", RendaxHalvePlane()}};
#ifdef __SSE2__
    variants.push_back({"sse2", &RendaxHalvePlaneSse2});
#endif
    return variants;
}

// A plane of random bytes, `padding` more bytes in each row than the picture.
struct Plane {
    int width;
    int height;
    int stride;
    std::vector<uint8_t> bytes;
    Plane(int w, int h, int padding, uint32_t seed) : width(w), height(h), stride(w + padding)
    {
        bytes.resize(static_cast<size_t>(stride) * h);
        std::mt19937 random(seed);
        for (uint8_t& byte : bytes)
            byte = static_cast<uint8_t>(random());
    }
    uint8_t At(int x, int y) const { return bytes[static_cast<size_t>(y) * stride + x]; }
};

uint8_t Mean(const Plane& source, int x, int y)
{
    const int sum = source.At(2 * x, 2 * y) + source.At(2 * x + 1, 2 * y) + source.At(2 * x, 2 * y + 1)
        + source.At(2 * x + 1, 2 * y + 1);
    return static_cast<uint8_t>((sum + 2) / 4);
}

// Widths around the vector block (16) and its multiples, so both the blocks and the pixels after
// them are met; odd and even heights.
TEST(PlaneHalving, EachPixelIsTheRoundedMeanOfItsFour)
{
    for (const Variant& variant : Variants())
        for (const int width : {1, 2, 7, 15, 16, 17, 31, 32, 33, 50, 88})
            for (const int height : {1, 2, 3, 36}) {
                SCOPED_TRACE(testing::Message() << variant.name << " " << width << "x" << height);
                const Plane source(2 * width, 2 * height, 5, static_cast<uint32_t>(width * 100 + height));
                // A target with room after each row and a row after the picture, marked.
                const int stride = width + 9;
                std::vector<uint8_t> target(static_cast<size_t>(stride) * (height + 1), 0xA5);
                variant.halve(source.bytes.data(), source.stride, target.data(), stride, width, height);
                for (int y = 0; y < height + 1; ++y)
                    for (int x = 0; x < stride; ++x) {
                        const uint8_t got = target[static_cast<size_t>(y) * stride + x];
                        const uint8_t want = x < width && y < height ? Mean(source, x, y) : 0xA5;
                        ASSERT_EQ(got, want) << "at " << x << "," << y;
                    }
            }
}

// Further halvings of a picture are made in the plane that holds it.
TEST(PlaneHalving, InPlaceGivesWhatACopyGives)
{
    for (const Variant& variant : Variants())
        for (const int width : {16, 33, 88}) {
            SCOPED_TRACE(testing::Message() << variant.name << " " << width);
            Plane plane(2 * width, 2 * 18, 3, static_cast<uint32_t>(width));
            const Plane original = plane;
            std::vector<uint8_t> copy(static_cast<size_t>(width) * 18);
            variant.halve(original.bytes.data(), original.stride, copy.data(), width, width, 18);
            variant.halve(plane.bytes.data(), plane.stride, plane.bytes.data(), plane.stride, width, 18);
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(plane.At(x, y), copy[static_cast<size_t>(y) * width + x]) << "at " << x << "," << y;
        }
}

// The sums of four bright pixels do not wrap, and halves round up.
TEST(PlaneHalving, BrightPixelsAndHalvesRound)
{
    struct Case {
        uint8_t upper[2];
        uint8_t lower[2];
        uint8_t mean;
    };
    const Case cases[] = {{{255, 255}, {255, 255}, 255},
                          {{0, 0}, {0, 1}, 0},
                          {{0, 0}, {1, 1}, 1},
                          {{1, 2}, {2, 2}, 2},
                          {{0, 255}, {0, 255}, 128}};
    for (const Variant& variant : Variants())
        for (const Case& one : cases) {
            // 40 pixels a row, so the vector blocks see the case too.
            std::vector<uint8_t> source(2 * 80);
            for (int x = 0; x < 40; ++x) {
                source[2 * x] = one.upper[0];
                source[2 * x + 1] = one.upper[1];
                source[80 + 2 * x] = one.lower[0];
                source[80 + 2 * x + 1] = one.lower[1];
            }
            std::vector<uint8_t> target(40);
            variant.halve(source.data(), 80, target.data(), 40, 40, 1);
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(target[static_cast<size_t>(x)], one.mean) << variant.name << " at " << x;
        }
}

} // namespace
