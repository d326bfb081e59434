#pragma once

#include <cstddef>
#include <string>

class QIODevice;

// The element types of a typed binary array and the four-letter tags that
// mark them in the data.
struct BinaryArrayType
{
    enum Enum : int
    {
        FLOAT = 0, // "FLOA": float in memory, big-endian double in the data
        UCHAR = 1, // "UCHA": signed char, one byte
        INT = 2,   // "INTE": 32-bit int, big-endian
    };
};

// "FLOA", "UCHA" or "INTE"; any other value throws std::runtime_error
// "invalid type id enum".
std::string binary_array_tag(BinaryArrayType::Enum type);

// Appends one array at the device's position: the tag's four bytes, the count
// as a big-endian 32-bit int, then the count elements (none for a count of 0
// or below). The device's status is not looked at: a device that refuses
// bytes shows up as its own error, which the caller checks.
void write_binary_array(QIODevice* device, float const* values, int count);
void write_binary_array(QIODevice* device, signed char const* values, int count);
void write_binary_array(QIODevice* device, int const* values, int count);

// Reads one array from the device's position into values, which has room for
// room elements, and returns the count as stored. Never writes past room: a
// larger count stores room elements and leaves the rest unread. Data that
// ends early reads as zeros. Throws std::runtime_error "Invalid read." when
// fewer than four tag bytes remain, and "Invalid data format:" + the expected
// tag + " != " + the tag found when the tag is another type's (the tag is
// then consumed, nothing else).
int read_binary_array(QIODevice* device, float* values, int room);
int read_binary_array(QIODevice* device, signed char* values, int room);
int read_binary_array(QIODevice* device, int* values, int room);

// The bytes an array of count values takes: the tag, the count and the
// elements (none for a count of 0 or below).
std::size_t binary_array_size(BinaryArrayType::Enum type, int count);

// The bytes [begin, end) of that array as write_binary_array writes it, for
// writers that take the array in pieces.
void binary_array_bytes(float const* values, int count, std::size_t begin, std::size_t end, unsigned char* out);
void binary_array_bytes(signed char const* values, int count, std::size_t begin, std::size_t end, unsigned char* out);
void binary_array_bytes(int const* values, int count, std::size_t begin, std::size_t end, unsigned char* out);
