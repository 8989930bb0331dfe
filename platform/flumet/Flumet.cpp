// The exported functions: argument checks around the frame splitter.
#include "Flumet.h"

#include "CFlumetParser.h"

#include <new>

// Completes the type that the header leaves opaque, so that callers hold only a pointer and the
// splitter's class stays out of the C interface.
struct FlumetParser {
    explicit FlumetParser(size_t capacity) : parser(capacity) {}
    CFlumetParser parser;
};

FlumetParser* Flumet_Create(int mode, int bufferSize)
{
    if (mode != FLUMET_MODE_STREAM || bufferSize < FLUMET_MIN_BUFFER || bufferSize > FLUMET_MAX_BUFFER)
        return nullptr;
    // Both the object and the splitter's buffer may fail to allocate; the exception has to end
    // here, because a C caller cannot catch it.
    try {
        return new FlumetParser(static_cast<size_t>(bufferSize));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Flumet_Destroy(FlumetParser* parser)
{
    delete parser;
}

int Flumet_InputData(FlumetParser* parser, const unsigned char* data, int length)
{
    if (!parser)
        return FLUMET_ERR_INVALID_HANDLE;
    if (length < 0 || (!data && length > 0))
        return FLUMET_ERR_INVALID_ARGUMENT;
    if (length == 0)
        return 0;
    // The count taken is at most length, which came in as an int, so the cast back loses nothing.
    return static_cast<int>(parser->parser.Input(data, static_cast<size_t>(length)));
}

int Flumet_GetNextFrame(FlumetParser* parser, FlumetFrame* frame)
{
    if (!parser)
        return FLUMET_ERR_INVALID_HANDLE;
    if (!frame)
        return FLUMET_ERR_INVALID_ARGUMENT;
    return parser->parser.Next(*frame) ? 1 : 0;
}
