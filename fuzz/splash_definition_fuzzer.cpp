// The splash service's definition: whatever the reply holds, the display
// time stays within its bounds and the spot lists within their cap.
#include "network/splash_definition.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const body(reinterpret_cast<char const*>(data), int(size));
    SplashDefinition const definition = SplashDefinition::Parse(body);
    if (!(definition.timeout >= 0.0f && definition.timeout <= SplashDefinition::kMaxTimeout))
        __builtin_trap();
    int const ms = SplashDefinition::TimeoutMs(definition.timeout);
    if (ms < 0 || ms > 10000)
        __builtin_trap();
    if (definition.spots.size() > SplashDefinition::kMaxSpots
        || definition.targets.size() > SplashDefinition::kMaxSpots)
        __builtin_trap();
    for (QString const& spot : definition.spots)
        SplashDefinition::ParseSpot(spot);
    return 0;
}
