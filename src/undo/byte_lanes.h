#pragma once

#include <cstddef>
#include <cstdint>

// A wet record keeps each 4-byte cell's bytes apart, byte b of every cell
// in lane b, so that bytes of the same weight sit side by side for the
// compressor. Lane b starts at lanes + b * stride.
void split_byte_lanes(std::uint8_t* lanes, std::size_t stride, std::uint8_t const* words, std::size_t count);
void join_byte_lanes(std::uint8_t* words, std::uint8_t const* lanes, std::size_t stride, std::size_t count);
