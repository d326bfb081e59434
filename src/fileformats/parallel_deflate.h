#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Deflate of a byte stream too large for one core: the stream is cut into
// blocks of a fixed size, each compressed on its own thread with the 32 kB
// before it as its dictionary and ended on a byte boundary, and the pieces
// are joined in order into one ordinary deflate stream. The block size
// alone decides the bits, so any thread count gives the same output.
//
// The stream is not held whole: a source gives any range of it on demand,
// and the compressed pieces go to a sink a few blocks at a time.
namespace parallel_deflate {

// Writes the bytes [begin, end) of the stream to out.
using Source = std::function<void(std::size_t begin, std::size_t end, unsigned char* out)>;
// Takes the next compressed piece; false stops the compression.
using Sink = std::function<bool(unsigned char const* data, std::size_t size)>;

enum class Wrapping
{
    Raw,  // bare deflate, as zip entries hold it
    Zlib, // the two-byte header and the Adler-32 trailer, as PNG data holds it
};

// Compresses the size bytes of source at zlib's level and hands the stream to
// sink. False when the sink refused a piece or memory ran out.
bool Compress(std::size_t size, Source const& source, Sink const& sink, Wrapping wrapping, int level = -1);

// The CRC-32 of the size bytes of source; false when memory ran out.
bool Crc32(std::size_t size, Source const& source, std::uint32_t* crc);

} // namespace parallel_deflate
