#include "fileformats/binary_array.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

template <class T>
struct ArrayElement;

template <>
struct ArrayElement<float>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::FLOAT;
    // Stored as a double: widened on the way out, narrowed on the way in;
    // both are exact for every float.
    static void Write(QDataStream& stream, float value) { stream << double(value); }
    static void Read(QDataStream& stream, float& value)
    {
        double wide = 0.0;
        stream >> wide;
        value = float(wide);
    }
};

template <>
struct ArrayElement<signed char>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::UCHAR;
    static void Write(QDataStream& stream, signed char value) { stream << qint8(value); }
    static void Read(QDataStream& stream, signed char& value)
    {
        qint8 byte = 0;
        stream >> byte;
        value = static_cast<signed char>(byte);
    }
};

template <>
struct ArrayElement<int>
{
    static constexpr BinaryArrayType::Enum type = BinaryArrayType::INT;
    static void Write(QDataStream& stream, int value) { stream << qint32(value); }
    static void Read(QDataStream& stream, int& value)
    {
        qint32 word = 0;
        stream >> word;
        value = word;
    }
};

template <class T>
void write_array(QIODevice* device, T const* values, int count)
{
    QDataStream stream(device);
    std::string const tag = binary_array_tag(ArrayElement<T>::type);
    stream.writeRawData(tag.data(), 4);
    stream << qint32(count);
    for (int i = 0; i < count; ++i)
        ArrayElement<T>::Write(stream, values[i]);
}

template <class T>
int read_array(QIODevice* device, T* values, int room)
{
    QDataStream stream(device);
    char tag[5] = {};
    if (stream.readRawData(tag, 4) != 4)
        throw std::runtime_error("Invalid read.");
    std::string const expected = binary_array_tag(ArrayElement<T>::type);
    std::string const found(tag, strnlen(tag, 4));
    if (found != expected)
        throw std::runtime_error("Invalid data format:" + expected + " != " + found);
    qint32 count = 0;
    stream >> count;
    int const stored = std::min<int>(count, room);
    for (int i = 0; i < stored; ++i) {
        // Past the end the stream leaves its operand alone: zero it first.
        T value = T(0);
        ArrayElement<T>::Read(stream, value);
        values[i] = value;
    }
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
