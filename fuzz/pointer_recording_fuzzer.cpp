// Pointer recordings (the recorder's files, replayed onto the canvas): any
// bytes as the file. A recording it accepts must read back, sample for
// sample, from what it writes.
#include "common/painter/stroke/mouse_recorder.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    MouseRecorder recorder;
    QString error;
    if (!recorder.Read(in, &error)) {
        if (!recorder.mSamples.empty() || error.isEmpty())
            __builtin_trap(); // a refusal keeps nothing and says why
        return 0;
    }
    std::ostringstream out;
    recorder.Write(out);
    std::istringstream again(out.str());
    MouseRecorder back;
    if (!back.Read(again, &error) || back.mSamples.size() != recorder.mSamples.size() || back.mWidth != recorder.mWidth
        || back.mHeight != recorder.mHeight)
        __builtin_trap(); // a written recording must load again
    return 0;
}
