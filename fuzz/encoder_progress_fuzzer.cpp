// The encoder's progress lines: any text on its error stream reads as the
// last frame number it reported, never a negative one but the "none yet".
#include "animation/render/video_encoder.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const log = QString::fromLocal8Bit(reinterpret_cast<char const*>(data), int(size));
    int const frame = VideoEncoder::LastReportedFrame(log);
    if (frame < -1)
        __builtin_trap();
    if (frame >= 0 && !log.contains("frame="))
        __builtin_trap(); // a number from nowhere
    return 0;
}
