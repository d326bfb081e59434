#include "fileformats/binary_array.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// The element types as they are stored: big-endian, a float as its double.
template <class T>
struct ArrayElement;

template <>
struct ArrayElement<float>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::FLOAT;
    static constexpr std::size_t bytes = 8;
    // Widening and narrowing are both exact for every float.
    static void Put(float value, unsigned char* out)
    {
        double const wide = double(value);
        std::uint64_t bits;
        std::memcpy(&bits, &wide, 8);
        for (int i = 0; i < 8; ++i)
            out[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    static float Get(unsigned char const* in)
    {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | in[i];
        double wide;
        std::memcpy(&wide, &bits, 8);
        return float(wide);
    }
};

template <>
struct ArrayElement<signed char>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::UCHAR;
    static constexpr std::size_t bytes = 1;
    static void Put(signed char value, unsigned char* out) { out[0] = static_cast<unsigned char>(value); }
    static signed char Get(unsigned char const* in) { return static_cast<signed char>(in[0]); }
};

template <>
struct ArrayElement<int>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::INT;
    static constexpr std::size_t bytes = 4;
    static void Put(int value, unsigned char* out)
    {
        auto const v = std::uint32_t(value);
        out[0] = static_cast<unsigned char>(v >> 24);
        out[1] = static_cast<unsigned char>(v >> 16);
        out[2] = static_cast<unsigned char>(v >> 8);
        out[3] = static_cast<unsigned char>(v);
    }
    static int Get(unsigned char const* in)
    {
        return int(std::uint32_t(in[0]) << 24 | std::uint32_t(in[1]) << 16 | std::uint32_t(in[2]) << 8 | in[3]);
    }
};

// Elements go through a buffer of this many bytes, not one by one.
constexpr std::size_t kChunk = std::size_t(1) << 16;

std::size_t header_bytes() { return 8; }

template <class T>
std::size_t array_size(int count)
{
    return header_bytes() + std::size_t(std::max(count, 0)) * ArrayElement<T>::bytes;
}

template <class T>
void array_bytes(T const* values, int count, std::size_t begin, std::size_t end, unsigned char* out)
{
    using E = ArrayElement<T>;
    unsigned char header[8];
    std::string const tag = binary_array_tag(E::type);
    std::memcpy(header, tag.data(), 4);
    ArrayElement<int>::Put(count, header + 4);
    std::size_t at = begin;
    for (; at < end && at < header_bytes(); ++at)
        *out++ = header[at];
    if (at >= end)
        return;
    std::size_t first = (at - header_bytes()) / E::bytes;
    std::size_t const skip = (at - header_bytes()) % E::bytes;
    if (skip != 0) {
        unsigned char element[E::bytes];
        E::Put(values[first], element);
        std::size_t const n = std::min(E::bytes - skip, end - at);
        std::memcpy(out, element + skip, n);
        out += n;
        at += n;
        ++first;
    }
    std::size_t const whole = (end - at) / E::bytes;
    for (std::size_t i = 0; i < whole; ++i, out += E::bytes)
        E::Put(values[first + i], out);
    at += whole * E::bytes;
    if (at < end) {
        unsigned char element[E::bytes];
        E::Put(values[first + whole], element);
        std::memcpy(out, element, end - at);
    }
}

template <class T>
void write_array(QIODevice* device, T const* values, int count)
{
    std::size_t const size = array_size<T>(count);
    std::vector<unsigned char> buffer(std::min(size, kChunk));
    for (std::size_t at = 0; at < size; at += buffer.size()) {
        std::size_t const end = std::min(size, at + buffer.size());
        array_bytes(values, count, at, end, buffer.data());
        device->write(reinterpret_cast<char const*>(buffer.data()), qint64(end - at));
    }
}

template <class T>
int read_array(QIODevice* device, T* values, int room)
{
    using E = ArrayElement<T>;
    char tag[5] = {};
    if (device->read(tag, 4) != 4)
        throw std::runtime_error("Invalid read.");
    std::string const expected = binary_array_tag(E::type);
    std::string const found(tag, strnlen(tag, 4));
    if (found != expected)
        throw std::runtime_error("Invalid data format:" + expected + " != " + found);
    unsigned char countBytes[4] = {};
    qint64 const gotCount = device->read(reinterpret_cast<char*>(countBytes), 4);
    // A count cut short reads as 0, as the stream gives it.
    int const count = gotCount == 4 ? ArrayElement<int>::Get(countBytes) : 0;
    int const stored = std::max(0, std::min<int>(count, room));
    std::vector<unsigned char> buffer(std::min(std::size_t(stored) * E::bytes, kChunk / E::bytes * E::bytes));
    std::size_t done = 0;
    bool ended = false;
    while (done < std::size_t(stored) && !ended) {
        std::size_t const n = std::min(std::size_t(stored) - done, buffer.size() / E::bytes);
        qint64 const got = device->read(reinterpret_cast<char*>(buffer.data()), qint64(n * E::bytes));
        std::size_t const whole = got > 0 ? std::size_t(got) / E::bytes : 0;
        for (std::size_t i = 0; i < whole; ++i)
            values[done + i] = E::Get(buffer.data() + i * E::bytes);
        done += whole;
        ended = whole < n;
    }
    // Past the end of the data the elements read as 0.
    std::fill(values + done, values + stored, T(0));
    return count;
}

} // namespace

std::string binary_array_tag(BinaryArrayType::Enum type)
{
    switch (type) {
    case BinaryArrayType::FLOAT:
        return "FLOA";
    case BinaryArrayType::UCHAR:
        return "UCHA";
    case BinaryArrayType::INT:
        return "INTE";
    }
    throw std::runtime_error("invalid type id enum");
}

void write_binary_array(QIODevice* device, float const* values, int count) { write_array(device, values, count); }
void write_binary_array(QIODevice* device, signed char const* values, int count) { write_array(device, values, count); }
void write_binary_array(QIODevice* device, int const* values, int count) { write_array(device, values, count); }

int read_binary_array(QIODevice* device, float* values, int room) { return read_array(device, values, room); }
int read_binary_array(QIODevice* device, signed char* values, int room) { return read_array(device, values, room); }
int read_binary_array(QIODevice* device, int* values, int room) { return read_array(device, values, room); }

std::size_t binary_array_size(BinaryArrayType::Enum type, int count)
{
    switch (type) {
    case BinaryArrayType::FLOAT:
        return array_size<float>(count);
    case BinaryArrayType::UCHAR:
        return array_size<signed char>(count);
    case BinaryArrayType::INT:
        return array_size<int>(count);
    }
    throw std::runtime_error("invalid type id enum");
}

void binary_array_bytes(float const* values, int count, std::size_t begin, std::size_t end, unsigned char* out)
{
    array_bytes(values, count, begin, end, out);
}
void binary_array_bytes(signed char const* values, int count, std::size_t begin, std::size_t end, unsigned char* out)
{
    array_bytes(values, count, begin, end, out);
}
void binary_array_bytes(int const* values, int count, std::size_t begin, std::size_t end, unsigned char* out)
{
    array_bytes(values, count, begin, end, out);
}
