// The "Comment" chunk reader of PNG files (gradients, brush presets): any
// bytes, read as an open stream.
#include "common/core/metadata_handler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // fmemopen refuses an empty buffer; an empty file reads as nothing.
    static std::uint8_t const empty = 0;
    std::FILE* const stream =
        fmemopen(const_cast<std::uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
    if (!stream)
        return 0;
    MetadataHandler handler;
    if (!handler.Read(stream) && !handler.GetText().empty())
        __builtin_trap(); // a refused stream leaves no text
    std::fclose(stream);
    return 0;
}
