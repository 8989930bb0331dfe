#include "Prediction.h"

#include "Reconstruction.h"

#include <cstdlib>

namespace lumacor {
namespace {

const int16_t kDefaultPredictor[15] = {1024, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// R[q] = 65536 / q + 1: the rescale divides by multiplying.
struct Reciprocals {
    int64_t r[32];
    Reciprocals()
    {
        r[0] = 0;
        for (int q = 1; q < 32; ++q) {
            r[q] = 65536 / q + 1;
        }
    }
};
const Reciprocals kReciprocal;

struct Candidates {
    const int16_t* a; // left
    const int16_t* b; // top-left
    const int16_t* c; // top
    int32_t qa;
    int32_t qc;
};

const MacroblockInfo* Neighbour(const MacroblockInfo* table, int32_t n, bool exists, int32_t bound)
{
    if (!exists || n < bound) {
        return nullptr;
    }
    const MacroblockInfo* m = &table[n];
    return IsIntraMode(m->mode) ? m : nullptr;
}

Candidates Select(const MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block,
                  int32_t quant, int32_t bound)
{
    const int32_t n = x + y * mbWidth;
    const MacroblockInfo* self = &table[n];
    const MacroblockInfo* left = Neighbour(table, n - 1, x != 0, bound);
    const MacroblockInfo* top = Neighbour(table, n - mbWidth, y != 0, bound);
    const MacroblockInfo* diag = Neighbour(table, n - mbWidth - 1, x != 0 && y != 0, bound);
    const int16_t* def = kDefaultPredictor;
    auto pv = [](const MacroblockInfo* m, int b) { return m != nullptr ? m->predValues[b] : kDefaultPredictor; };
    const int32_t qL = left != nullptr ? left->quant : quant;
    const int32_t qT = top != nullptr ? top->quant : quant;
    switch (block) {
    case 0:
        return {pv(left, 1), pv(diag, 3), pv(top, 2), qL, qT};
    case 1:
        return {self->predValues[0], top != nullptr ? top->predValues[2] : def, pv(top, 3), quant, qT};
    case 2:
        return {pv(left, 3), left != nullptr ? left->predValues[1] : def, self->predValues[0], qL, quant};
    case 3:
        return {self->predValues[2], self->predValues[0], self->predValues[1], quant, quant};
    default:
        return {pv(left, block), pv(diag, block), pv(top, block), qL, qT};
    }
}

inline int16_t PredictDc(int32_t f, int32_t s)
{
    const int32_t half = s >> 1;
    return static_cast<int16_t>(f > 0 ? (f + half) / s : (f - half) / s);
}

// Returns the source and its quantiser, and stores the direction.
const int16_t* Choose(const Candidates& c, int32_t* direction, int32_t* sourceQuant)
{
    if (std::abs(c.a[0] - c.b[0]) < std::abs(c.b[0] - c.c[0])) {
        *direction = 1;
        *sourceQuant = c.qc;
        return c.c;
    }
    *direction = 2;
    *sourceQuant = c.qa;
    return c.a;
}

// Chooses the neighbour block to predict from, notes its direction in the table and
// predicts the DC into predictors[0]; the neighbour's stored values, with its direction and
// quantiser, for the AC predictions.
const int16_t* PredictDcFromNeighbour(MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block,
                                      int32_t quant, int32_t dcScaler, int16_t* predictors, int32_t bound,
                                      int32_t& direction, int32_t& sourceQuant)
{
    const Candidates c = Select(table, x, y, mbWidth, block, quant, bound);
    const int16_t* source = Choose(c, &direction, &sourceQuant);
    table[x + y * mbWidth].acpredDirections[block] = direction;
    predictors[0] = PredictDc(source[0], dcScaler);
    return source;
}

} // namespace

int32_t AcRescale(int32_t neighbourQuant, int32_t quant, int32_t value)
{
    if (value == 0) {
        return 0;
    }
    const int64_t r = kReciprocal.r[quant & 31];
    const int64_t vp = static_cast<int64_t>(value) * neighbourQuant;
    if (value > 0) {
        return static_cast<int32_t>(((vp + (quant >> 1)) * r) >> 16);
    }
    return static_cast<int32_t>(-((((quant >> 1) - vp) * r) >> 16));
}

void AcDcPredict(MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block, int32_t quant,
                 int32_t dcScaler, int16_t* predictors, int32_t bound)
{
    int32_t direction = 0;
    int32_t p = quant;
    const int16_t* source =
        PredictDcFromNeighbour(table, x, y, mbWidth, block, quant, dcScaler, predictors, bound, direction, p);
    for (int i = 1; i < 8; ++i) {
        const int32_t v = direction == 1 ? source[i] : source[7 + i];
        predictors[i] = static_cast<int16_t>(p == quant ? v : AcRescale(p, quant, v));
    }
}

void DcPredict(MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block, int32_t quant,
               int32_t dcScaler, int16_t* predictors, int32_t bound)
{
    int32_t direction = 0;
    int32_t p = quant;
    PredictDcFromNeighbour(table, x, y, mbWidth, block, quant, dcScaler, predictors, bound, direction, p);
}

void AcDcStore(MacroblockInfo& info, int32_t block, int16_t* levels, int32_t dcScaler, const int16_t* predictors)
{
    const int32_t d = info.acpredDirections[block];
    int16_t* pv = info.predValues[block];
    levels[0] = static_cast<int16_t>(levels[0] + predictors[0]);
    pv[0] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(levels[0] * dcScaler)));
    if (d == 1) {
        for (int i = 1; i < 8; ++i) {
            levels[i] = static_cast<int16_t>(levels[i] + predictors[i]);
        }
    } else if (d == 2) {
        for (int i = 1; i < 8; ++i) {
            levels[8 * i] = static_cast<int16_t>(levels[8 * i] + predictors[i]);
        }
    }
    for (int i = 1; i < 8; ++i) {
        pv[i] = levels[i];
        pv[7 + i] = levels[8 * i];
    }
}

void DequantisePredictedH263(const MacroblockInfo& info, int32_t block, const int16_t* levels,
                             int16_t* coefficients, int32_t quant, int32_t dcScaler)
{
    const int32_t dc = levels[0] * dcScaler;
    coefficients[0] = static_cast<int16_t>(dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc));
    const int32_t d = info.acpredDirections[block];
    if (d == 0) {
        return;
    }
    const int32_t q2 = 2 * quant;
    const int32_t qa = (quant & 1) ? quant : quant - 1;
    const int32_t step = d == 1 ? 1 : 8;
    for (int32_t i = step; i < 8 * step; i += step) {
        coefficients[i] = H263Dequantised(levels[i], q2, qa);
    }
}

MotionVector PredictMotionVectorAtEdges(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                        int32_t y, int32_t block)
{
    struct Ref {
        int32_t dx;
        int32_t dy;
        int32_t vector;
    };
    static const Ref kRefs[4][3] = {
        {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
        {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
        {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
    };
    MotionVector v[3] = {};
    int32_t available = 0;
    MotionVector only = {0, 0};
    for (int i = 0; i < 3; ++i) {
        const Ref& r = kRefs[block][i];
        const int32_t cx = x + r.dx;
        const int32_t cy = y + r.dy;
        if (cx < 0 || cy < 0 || cx >= mbWidth) {
            continue;
        }
        const int32_t m = cx + cy * mbWidth;
        if (m < bound) {
            continue;
        }
        v[i] = CandidateVector(table[m], r.vector);
        only = v[i];
        ++available;
    }
    if (available == 1) {
        return only;
    }
    return {MedianOfThree(v[0].x, v[1].x, v[2].x), MedianOfThree(v[0].y, v[1].y, v[2].y)};
}

MotionVector PredictInterlacedVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                     int32_t y)
{
    const int32_t n = x + y * mbWidth;
    MotionVector v[3] = {};
    bool has[3] = {false, false, false};
    auto take = [&](int i, int32_t m, int vector) {
        v[i] = CandidateVector(table[m], vector);
        has[i] = true;
    };
    if (x - 1 >= 0 && n - 1 >= bound) {
        take(0, n - 1, 1);
    }
    if (y > 0 && n - mbWidth >= bound) {
        take(1, n - mbWidth, 2);
    }
    if (y > 0 && x + 1 < mbWidth && n - mbWidth + 1 >= bound) {
        take(2, n - mbWidth + 1, 2);
    }
    const int count = static_cast<int>(has[0]) + static_cast<int>(has[1]) + static_cast<int>(has[2]);
    if (count <= 1) {
        for (int i = 2; i >= 0; --i) {
            if (has[i]) {
                return v[i];
            }
        }
        return {0, 0};
    }
    return {MedianOfThree(v[0].x, v[1].x, v[2].x), MedianOfThree(v[0].y, v[1].y, v[2].y)};
}

} // namespace lumacor
