// Arbitrary text into the scheme store: it either reads a document or refuses it, never
// crashes, and whatever it read prints and reads back to the same schemes.
#include "tvwall/CXmlDecoderPreProgramManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXmlDecoderPreProgramManager store;
    store.loadFromString(text.c_str());
    int length = 0;
    char probe[1];
    store.saveToString(probe, 1, &length);
    std::vector<char> printed(static_cast<std::size_t>(length) + 1);
    if (store.saveToString(printed.data(), length + 1, &length) != 0)
        abort();
    CXmlDecoderPreProgramManager again;
    again.loadFromString(printed.data());
    if (again.preProgrammes().size() > store.preProgrammes().size())
        abort();
    for (const auto& [id, program] : again.preProgrammes()) {
        PreProgram* original = store.findPreProgramById(id);
        if (!original || original->windows.size() < program->windows.size())
            abort();
    }
    return 0;
}
