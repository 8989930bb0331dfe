// The exported functions: process-wide initialisation and the dispatch of every
// per-decoder export to its decoder.
#include "Lumacor.h"

#include "CDecoder.h"
#include "CoefficientReading.h"
#include "Reconstruction.h"

#include <atomic>

namespace lumacor {
namespace {

// Set at the end of a full GlobalInit and checked by MP4_Dec_Open and MP4_Dec_Decode; nothing here
// clears it.
std::atomic<bool> g_initialised{false};

enum Operation : int32_t { kOpDecode = 0, kOpCreate = 1, kOpDestroy = 2, kOpWaterMark = 255 };
enum WaterMarkOperation : int32_t { kWaterMarkClose = 0, kWaterMarkStart = 1, kWaterMarkGet = 2, kWaterMarkReset = 3 };

struct DecodeParam {
    const MP4_Dec_Input* input;
};
struct WaterMarkParam {
    int32_t operation;
    MP4_Dec_WaterMarkInfo* info;
};

int32_t GlobalInit(int32_t flags)
{
    const uint32_t given = static_cast<uint32_t>(flags);
    // Without bit 31 the caller's flags are replaced by bit 7 alone, so 0 allows the vector sets
    // while 0x80000000 selects the plain primitives.
    const uint32_t effective = (given & 0x80000000u) != 0 ? given : 0x80u;
    // Bit 30 returns success before the tables are built or the flag is set, so such a call does
    // not by itself let MP4_Dec_Open succeed.
    if ((given & 0x40000000u) != 0) {
        return 0;
    }
    BuildCoefficientTable();
    // Bit 7 allows the vector sets; the best one this processor runs is taken.
    FillPrimitives(g_reconstruction, (effective & 0x80u) != 0 ? PrimitiveSet::kAvx2 : PrimitiveSet::kPlain);
    // Stored last, so that a thread which reads true also sees the finished tables.
    g_initialised.store(true);
    return 0;
}

// Every per-decoder export goes through here; -1 for an unknown operation.
int32_t DecoderDispatch(CDecoder* decoder, int32_t operation, const void* param, void* result)
{
    // The types behind param and result depend on the operation. The casts are unchecked, so an
    // export must pass exactly the records its case expects.
    switch (operation) {
    case kOpDecode: {
        const auto* p = static_cast<const DecodeParam*>(param);
        auto* output = static_cast<MP4_Dec_Output*>(result);
        if (decoder == nullptr || p->input == nullptr || output == nullptr) {
            return -1;
        }
        return decoder->Decode(*p->input, *output);
    }
    // The decoder argument is not used here. The new decoder goes out through result, which is set
    // to null on failure.
    case kOpCreate: {
        const auto* p = static_cast<const MP4_Dec_OpenParam*>(param);
        auto* created = static_cast<CDecoder**>(result);
        *created = p != nullptr ? CDecoder::Create(*p) : nullptr;
        return *created != nullptr ? 0 : -1;
    }
    case kOpDestroy:
        CDecoder::Destroy(decoder);
        return 0;
    case kOpWaterMark: {
        const auto* p = static_cast<const WaterMarkParam*>(param);
        // The watermark exports pass their handle on unchecked, so a null handle is turned into -1
        // here.
        if (decoder == nullptr) {
            return -1;
        }
        CWaterMarkReader& reader = decoder->WaterMark();
        switch (p->operation) {
        case kWaterMarkClose:
            reader.Close();
            return 0;
        case kWaterMarkStart:
            reader.Start();
            return 0;
        case kWaterMarkGet:
            return reader.Get(p->info);
        case kWaterMarkReset:
            reader.Reset();
            return 0;
        default:
            return -1;
        }
    }
    default:
        return -1;
    }
}

int32_t WaterMarkCall(void* handle, int32_t operation, MP4_Dec_WaterMarkInfo* info)
{
    const WaterMarkParam param = {operation, info};
    return DecoderDispatch(static_cast<CDecoder*>(handle), kOpWaterMark, &param, nullptr);
}

} // namespace
} // namespace lumacor

using namespace lumacor;

extern "C" {

int32_t MP4_Dec_Init(int32_t flags)
{
    return GlobalInit(flags);
}

// Does nothing: the tables and the flag outlive the call, so decoders can still be opened and used
// without another MP4_Dec_Init.
void MP4_Dec_DeInit(void) {}

void* MP4_Dec_Open(const MP4_Dec_OpenParam* param)
{
    if (param == nullptr || !g_initialised.load()) {
        return nullptr;
    }
    CDecoder* created = nullptr;
    // The return code can be dropped because a failed creation leaves created null, which is what
    // the caller gets.
    DecoderDispatch(nullptr, kOpCreate, param, &created);
    return created;
}

void MP4_Dec_Close(void* handle)
{
    // Closing a null handle is a no-op, and the dispatcher's destroy case has no null check of its
    // own.
    if (handle != nullptr) {
        DecoderDispatch(static_cast<CDecoder*>(handle), kOpDestroy, nullptr, nullptr);
    }
}

int32_t MP4_Dec_Decode(void* handle, const MP4_Dec_Input* input, MP4_Dec_Output* output)
{
    if (handle == nullptr || input == nullptr || output == nullptr || !g_initialised.load()) {
        return -1;
    }
    const DecodeParam param = {input};
    return DecoderDispatch(static_cast<CDecoder*>(handle), kOpDecode, &param, output);
}

int32_t MP4_Dec_WaterMark_Start(void* handle)
{
    return WaterMarkCall(handle, kWaterMarkStart, nullptr);
}

int32_t MP4_Dec_WaterMark_Get(void* handle, MP4_Dec_WaterMarkInfo* info)
{
    // Tested before dispatch because the get case hands the pointer to the reader without looking
    // at it.
    if (info == nullptr) {
        return -1;
    }
    return WaterMarkCall(handle, kWaterMarkGet, info);
}

int32_t MP4_Dec_WaterMark_Reset(void* handle)
{
    return WaterMarkCall(handle, kWaterMarkReset, nullptr);
}

int32_t MP4_Dec_WaterMark_Close(void* handle)
{
    return WaterMarkCall(handle, kWaterMarkClose, nullptr);
}

} // extern "C"
