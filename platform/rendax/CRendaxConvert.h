// Conversion of a raw recording of the maker's private stream (a ".h264" or ".h265" file of
// framed frames, as plan recordings and downloads write them) into an AVI file, read in blocks
// and written by the player's recorder, with progress in thousandths of the source read.
#ifndef RENDAX_CRENDAXCONVERT_H
#define RENDAX_CRENDAXCONVERT_H

#include "Rendax.h"

#include <string>

class CRendaxConvert
{
public:
    static constexpr size_t kBlockSize = 256 * 1024;

    // RendaxError: RENDAX_OK when the target holds the pictures; otherwise no target is left.
    static int Run(const std::string& source, const std::string& target, RendaxConvertProgress progress, void* user);
    // Thousandths of `done` of `total`, in 64 bits and within 0-1000.
    static int Permille(uint64_t done, uint64_t total);
};

#endif
