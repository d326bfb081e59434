// The text form of gradients (gradient files, presets, artworks): any bytes
// as UTF-8 text. What it accepts must read back from its own text alike.
#include "common/core/gradient.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const text = QString::fromUtf8(reinterpret_cast<char const*>(data), int(size));
    Gradient gradient;
    if (!gradient.FromString(text))
        return 0;
    QString const written = gradient.ToString();
    Gradient again;
    if (!again.FromString(written) || again.ToString() != written)
        __builtin_trap(); // a gradient's own text must read back the same
    return 0;
}
