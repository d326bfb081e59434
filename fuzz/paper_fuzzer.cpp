// The paper loader: any bytes as the paper picture. The first byte picks
// tiling and the scale; the rest is the file.
#include "fuzz_home.h"
#include "fluid/fluid_engine_cpp.h"
#include "fluid/fluid_params.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Setup
{
    FuzzHome<QCoreApplication> home{"fuzz_paper"};
    QString path = home.FilePath("paper.png");
    std::unique_ptr<FluidParams> params;
    std::unique_ptr<FluidEngineCPP> engine;
};

Setup* setup = nullptr;

void set_paper(FluidParams& params, std::string const& path, bool tile, float scale)
{
    ParameterString* const file = params.mParameters->GetString(FluidParameterIds::mPaperFilename);
    file->mValue = path;
    file->OnChange();
    ParameterBool* const tiled = params.mParameters->GetBool(FluidParameterIds::mPaperTile);
    tiled->mValue = tile;
    tiled->OnChange();
    params.mParameters->GetFloat(FluidParameterIds::mPaperScale)->SetOutputValue(scale);
    params.mParameters->UpdateTargetVars();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setup = new Setup;
    setup->params = std::make_unique<FluidParams>();
    set_paper(*setup->params, "/nonexistent/paper.png", true, 1.0f);
    setup->engine = std::make_unique<FluidEngineCPP>(24, 16, setup->params.get());
    setup->engine->Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < 1)
        return 0;
    {
        QFile file(setup->path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data + 1), qint64(size - 1));
    }
    bool const tile = data[0] & 1;
    float const scale = 0.5f + 3.5f * float(data[0] >> 1) / 127.0f;
    set_paper(*setup->params, setup->path.toStdString(), tile, scale);
    try {
        setup->engine->LoadPaper();
    } catch (std::bad_alloc const&) {
        // A memory shortage is reported as such by the caller; nothing else
        // may escape.
    }
    return 0;
}
