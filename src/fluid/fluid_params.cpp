#include "fluid/fluid_params.h"

#include <QColor>
#include <QString>
#include <QThread>

#include "common/core/color_qt.h"
#include "fluid/fluid_resources.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "parameters/range_map.h"
#include "settings/settings.h"

namespace {

using F = FluidParameterIds::Enum;

constexpr char const kDefaultPaper[] = ":images/vellora/paper_1.png";

// The registered numbers and switches with their range and the value a reset
// gives them, in the order a reset registers them. The paper values taken
// from the settings, dryme and wetme (chosen by UpdateFrameSteps) and the
// canvas tilt are registered by their own steps.
struct NumberEntry
{
    F id;
    float min;
    float max;
    float value;
    float FluidParams::*floatMember;
    int FluidParams::*intMember;
    bool FluidParams::*boolMember;
};

constexpr NumberEntry real(F id, float min, float max, float value, float FluidParams::*member)
{
    return {id, min, max, value, member, nullptr, nullptr};
}

constexpr NumberEntry integer(F id, int min, int max, int value, int FluidParams::*member)
{
    return {id, float(min), float(max), float(value), nullptr, member, nullptr};
}

constexpr NumberEntry flag(F id, bool value, bool FluidParams::*member)
{
    return {id, 0.0f, 0.0f, value ? 1.0f : 0.0f, nullptr, nullptr, member};
}

using P = FluidParams;
using namespace FluidParameterIds;

// Registered before the paper texture strength.
NumberEntry const kSimulation[] = {
    real(drymeSub, 0.0f, 1.0f, 0.995f, &P::drymeSub),
    real(drymeEdge, 0.0f, 100.0f, 25.0f, &P::drymeEdge),
    real(drymeStruct, 0.0f, 3.0f, 2.0f, &P::drymeStruct),
    real(wetWater, 0.0f, 100.0f, 50.0f, &P::wetWater),
    real(waterSpeed, 1.0f, 5.0f, 1.5f, &P::waterSpeed),
    real(massLimit, 0.0f, 1.0f, 0.2f, &P::massLimit),
    real(massLimit2, 0.0f, 1.0f, 0.05f, &P::massLimit2),
    real(maxDiffuseUV, 0.0f, 1.0f, 0.2f, &P::maxDiffuseUV),
    real(maxLimitUV, 0.0f, 4.0f, 0.6f, &P::maxLimitUV),
    real(flowStart, 0.0f, 1.0f, 1.0f, &P::flowStart),
    real(flowDry, 0.0f, 1.0f, 1.0f, &P::flowDry),
    integer(flowMax, 0, 255, 255, &P::flowMax),
    real(massMax, 0.0f, 20.0f, 8.0f, &P::massMax),
    real(diffuseUV, 0.0f, 4.0f, 0.5f, &P::diffuseUV),
    integer(projectCycles, 0, 1, 1, &P::projectCycles),
    real(projectForce, 0.0f, 1.0f, 0.7f, &P::projectForce),
    real(paperStruct, 0.0f, 1.0f, 0.2f, &P::paperStruct),
    real(paintStruct, 0.0f, 0.01f, 0.0f, &P::paintStruct),
    real(paintStructLimit, 0.0f, 1.0f, 0.0f, &P::paintStructLimit),
    flag(plaster, true, &P::plaster),
    real(plasterBlendSpeed, 0.0f, 0.001f, 0.0005f, &P::plasterBlendSpeed),
    real(plasterLimit, 0.0f, 10000.0f, 1000.0f, &P::plasterLimit),
    real(plasterPaintLimit, 0.0f, 10000.0f, 2000.0f, &P::plasterPaintLimit),
    real(plasterFlowLimit, 0.0f, 10000.0f, 2000.0f, &P::plasterFlowLimit),
    real(plasterShiness, 0.0f, 0.1f, 0.02f, &P::plasterShiness),
    real(plasterContrastLimit, 0.0f, 100.0f, 40.0f, &P::plasterContrastLimit),
    real(renderPaintContrast, 0.0f, 100.0f, 100.0f, &P::renderPaintContrast),
    real(renderPaintLightness, 0.0f, 100.0f, 40.0f, &P::renderPaintLightness),
    real(renderPaperContrast, 0.0f, 100.0f, 30.0f, &P::renderPaperContrast),
    real(renderPaperLightness, 0.0f, 100.0f, 30.0f, &P::renderPaperLightness),
};

// Registered after the paper texture strength, before the paper file.
NumberEntry const kBrushes[] = {
    integer(paintStepMax, 1, 10, 1, &P::paintStepMax),
    real(structToBrush, 0.0f, 1.0f, 0.4f, &P::structToBrush),
    real(blendMidRatio, 0.0f, 1.0f, 0.4f, &P::blendMidRatio),
};

NumberEntry const kPaperSwitches[] = {
    flag(mPaperTile, true, &P::mPaperTile),
    flag(mPaperVisible, true, &P::mPaperVisible),
};

NumberEntry const kViewSwitches[] = {
    flag(mPaused, false, &P::mPaused),
    flag(showWater, false, &P::showWater),
};

NumberEntry const kTilt[] = {
    real(tiltSpeedX, -0.005f, 0.005f, 0.0f, &P::tiltSpeedX),
    real(tiltSpeedY, -0.005f, 0.005f, 0.0f, &P::tiltSpeedY),
};

NumberEntry const kLast[] = {
    real(dryTotal, 0.0f, 1.0f, 0.3f, &P::dryTotal),
    real(force, 0.0f, 1.0f, 1.0f, &P::force),
    real(smoothCycles, 0.0f, 1.0f, 0.0f, &P::smoothCycles),
};

float const kPaperScaleMin = 0.5f;
float const kPaperScaleMax = 4.0f;

std::string parameter_name(F id)
{
    for (ParameterIdInfo const& info : parameter_id_table(F()))
        if (info.mValue == id)
            return info.mName;
    return "FluidParameterIds::" + to_string(id);
}

// A settings value as a number; text that is no number gives 0.
float settings_float(Settings const& settings, char const* key)
{
    return settings.GetValue(key).toString().toFloat();
}

QString fixed6(float value)
{
    return QString::number(double(value), 'f', 6);
}

// An empty paper file name does not stay: the default texture takes its place.
void restore_default_paper(ParameterString* parameter)
{
    if (!parameter->mValue.empty())
        return;
    parameter->mValue = kDefaultPaper;
    parameter->OnChange();
}

} // namespace

FluidParams::FluidParams() : mParameters(std::make_unique<Parameters<FluidParameterIds::Enum>>())
{
    init_fluid_resources();
    mPaperFilename.clear();
    mPaperColor = ColorA8(0, 0, 0, 0);
    ResetToDefaults(true);
    dryAllRequest = false;
    evaporate = true;
    brushEngineFlag = true;
    paperDryOffset = 0.0f;
    paperDryFactor = 1.0f;
    neighbourRadius = 0;
    neighbourFactor = 0.0f;
    paintStructClamp = 0.0f;
    plasterLightCap = 0.0f;
    reliefSmoothing = 0.0f;
}

FluidParams::~FluidParams()
{
    SaveSettings();
}

void FluidParams::ResetToDefaults(bool withTilt)
{
    auto apply = [this](NumberEntry const& s) {
        if (s.floatMember)
            RegisterOrResetFloat(s.id, &(this->*s.floatMember), s.min, s.max, s.value);
        else if (s.intMember)
            RegisterOrResetInt(s.id, &(this->*s.intMember), int(s.min), int(s.max), int(s.value));
        else
            RegisterOrResetBool(s.id, &(this->*s.boolMember), s.value != 0.0f);
    };

    dryPeriod = 4.0f;
    forcePeriod = 4.0f;
    UpdateFrameSteps(0.0f);

    Settings settings;
    settings.BeginGroup("fluid");

    for (NumberEntry const& s : kSimulation)
        apply(s);
    RegisterOrResetFloat(FluidParameterIds::renderPaperMultiplier, &renderPaperMultiplier, 0.0f, 1.0f,
                         settings_float(settings, "paper_texture_strength"));
    for (NumberEntry const& s : kBrushes)
        apply(s);

    RegisterOrResetString(FluidParameterIds::mPaperFilename, &mPaperFilename,
                          settings.GetValue("bg_paper_filename").toString().toUtf8().toStdString());
    ParameterString* const filename = mParameters->GetString(FluidParameterIds::mPaperFilename);
    // One listener for the life of the object, however many resets follow;
    // each reset still runs it once.
    if (!mPaperListenerInstalled) {
        filename->mOnChangeCallbacksTyped.Add("", thread(), restore_default_paper, true, filename);
        mPaperListenerInstalled = true;
    } else {
        filename->mOnChangeCallbacksTyped.Execute("", thread(), restore_default_paper, filename);
    }

    for (NumberEntry const& s : kPaperSwitches)
        apply(s);
    RegisterOrResetColor(FluidParameterIds::mPaperColor, &mPaperColor,
                         qcolor_to_color(QColor(settings.GetValue("bg_paper_color").toString())));
    // An edited settings file may hold any number; the paper loader scales the
    // picture by it.
    RegisterOrResetFloat(FluidParameterIds::mPaperScale, &mPaperScale, kPaperScaleMin, kPaperScaleMax,
                         clamp_to_range(settings_float(settings, "paper_scale"), kPaperScaleMin, kPaperScaleMax));
    for (NumberEntry const& s : kViewSwitches)
        apply(s);
    if (withTilt)
        for (NumberEntry const& s : kTilt)
            apply(s);
    for (NumberEntry const& s : kLast)
        apply(s);

    settings.endGroup();
}

void FluidParams::UpdateFrameSteps(float peakVelocity)
{
    // NaN counts as fast as well.
    bool const fast = !(double(peakVelocity) <= 0.2);
    dryPeriod = fast ? 1.0f : 4.0f;
    double const factor = fast ? 0.5 : 2.0;
    RegisterOrResetFloat(FluidParameterIds::dryme, &dryme, 0.0f, 0.001f, float(0.0005 * factor));
    RegisterOrResetFloat(FluidParameterIds::wetme, &wetme, 0.0f, 0.0001f, float(0.00005 * factor));
}

void FluidParams::SaveSettings()
{
    Settings settings;
    settings.BeginGroup("fluid");
    settings.setValue("bg_paper_filename",
                      QString::fromUtf8(mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue.c_str()));
    settings.setValue("bg_paper_color",
                      color_to_qcolor(mParameters->GetColor(FluidParameterIds::mPaperColor)->mValue).name(QColor::HexArgb));
    settings.setValue("paper_texture_strength",
                      fixed6(mParameters->GetFloat(FluidParameterIds::renderPaperMultiplier)->mValue));
    settings.setValue("paper_scale", fixed6(mParameters->GetFloat(FluidParameterIds::mPaperScale)->mValue));
    settings.endGroup();
}

bool FluidParams::IsPausedNow() const
{
    return mParameters->GetBool(FluidParameterIds::mPaused)->mValue;
}

std::string FluidParams::GetPaperFilenameNow() const
{
    return mParameters->GetString(FluidParameterIds::mPaperFilename)->mValue;
}

bool FluidParams::GetPaperTileNow() const
{
    return mParameters->GetBool(FluidParameterIds::mPaperTile)->mValue;
}

float FluidParams::GetPaperScaleNow() const
{
    return mParameters->GetFloat(FluidParameterIds::mPaperScale)->mValue;
}

void FluidParams::RegisterOrResetFloat(FluidParameterIds::Enum id, float* member, float min, float max, float value)
{
    if (mParameters->HasParameter(id)) {
        mParameters->GetFloat(id)->SetOutputValue(value);
        return;
    }
    mParameters->AddParameter(id, new ParameterFloat(member, id, parameter_name(id), min, max, value));
}

void FluidParams::RegisterOrResetInt(FluidParameterIds::Enum id, int* member, int min, int max, int value)
{
    if (mParameters->HasParameter(id)) {
        mParameters->GetInt(id)->SetOutputValue(value);
        return;
    }
    mParameters->AddParameter(id, new ParameterInt(member, id, parameter_name(id), min, max, value));
}

void FluidParams::RegisterOrResetBool(FluidParameterIds::Enum id, bool* member, bool value)
{
    if (mParameters->HasParameter(id)) {
        ParameterBool* const p = mParameters->GetBool(id);
        p->mValue = value;
        p->OnChange();
        return;
    }
    mParameters->AddParameter(id, new ParameterBool(member, id, parameter_name(id), value));
}

void FluidParams::RegisterOrResetString(FluidParameterIds::Enum id, std::string* member, std::string const& value)
{
    if (mParameters->HasParameter(id)) {
        ParameterString* const p = mParameters->GetString(id);
        p->mValue = value;
        p->OnChange();
        return;
    }
    mParameters->AddParameter(id, new ParameterString(member, id, parameter_name(id), value));
}

void FluidParams::RegisterOrResetColor(FluidParameterIds::Enum id, ColorA8* member, ColorA8 value)
{
    if (mParameters->HasParameter(id)) {
        ParameterColor* const p = mParameters->GetColor(id);
        p->mValue = value;
        p->OnChange();
        return;
    }
    mParameters->AddParameter(id, new ParameterColor(member, id, parameter_name(id), value));
}
