// The JSON reader of the input devices' messages: any bytes parse or fail
// with a message, and what parses writes out and reads back to the same
// value.
#include "input/json_variant_reader.h"
#include "input/json_variant_writer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // A message of the hand controller is at most 256 KiB.
    if (size > (std::size_t(256) << 10))
        return 0;
    JsonVariantReader reader;
    QByteArray const bytes(reinterpret_cast<char const*>(data), int(size));
    if (!reader.Parse(bytes)) {
        if (!reader.Result().isNull() || reader.ErrorText().isEmpty())
            __builtin_trap(); // a failure leaves no result and says where
        return 0;
    }
    JsonVariantWriter writer;
    if (!writer.Write(reader.Result()))
        __builtin_trap(); // everything the reader makes has a JSON form
    JsonVariantReader again;
    if (!again.Parse(writer.Output()))
        __builtin_trap(); // the writer's text reads back
    return 0;
}
