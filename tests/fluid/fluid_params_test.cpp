#include <gtest/gtest.h>

#include <QColor>
#include <QSettings>
#include <QThread>
#include <cmath>
#include <limits>
#include <vector>

#include "fluid/fluid_params.h"
#include "parameters/parameter_bool.h"
#include "parameters/parameter_color.h"
#include "parameters/parameter_number.h"
#include "parameters/parameter_string.h"
#include "settings/settings.h"

namespace {

using Ids = FluidParameterIds::Enum;

// Stores text under a key of the settings group "fluid".
void store(char const* key, QString const& value)
{
    Settings s;
    s.BeginGroup("fluid");
    s.setValue(key, value);
    s.endGroup();
}

QString stored(char const* key)
{
    Settings s;
    s.BeginGroup("fluid");
    return s.value(key).toString();
}

void clear_fluid_settings()
{
    Settings s;
    s.remove("fluid");
}

class FluidParamsTest : public ::testing::Test
{
protected:
    void SetUp() override { clear_fluid_settings(); }
    void TearDown() override { clear_fluid_settings(); }
};

} // namespace

TEST_F(FluidParamsTest, EveryRegisteredParameterWithItsRangeAndDefault)
{
    enum Type { FLOAT, INT, BOOL, STRING, COLOR };
    struct Row { int id; char const* name; Type type; float min, max, value; };
    Row const rows[] = {
        {0, "mPaperFilename", STRING, 0, 0, 0},
        {1, "mPaperTile", BOOL, 0, 0, 1},
        {2, "mPaperVisible", BOOL, 0, 0, 1},
        {3, "mPaperColor", COLOR, 0, 0, 0},
        {4, "mPaperScale", FLOAT, 0.5f, 4, 1},
        {5, "mPaused", BOOL, 0, 0, 0},
        {6, "dryme", FLOAT, 0, 0.001f, 0.001f},
        {7, "drymeSub", FLOAT, 0, 1, 0.995f},
        {8, "drymeEdge", FLOAT, 0, 100, 25},
        {9, "drymeStruct", FLOAT, 0, 3, 2},
        {10, "wetme", FLOAT, 0, 0.0001f, 0.0001f},
        {11, "wetWater", FLOAT, 0, 100, 50},
        {12, "dryTotal", FLOAT, 0, 1, 0.3f},
        {13, "force", FLOAT, 0, 1, 1},
        {14, "smoothCycles", FLOAT, 0, 1, 0},
        {15, "diffuseUV", FLOAT, 0, 4, 0.5f},
        {18, "flowStart", FLOAT, 0, 1, 1},
        {19, "flowDry", FLOAT, 0, 1, 1},
        {20, "flowMax", INT, 0, 255, 255},
        {21, "massMax", FLOAT, 0, 20, 8},
        {22, "projectCycles", INT, 0, 1, 1},
        {23, "projectForce", FLOAT, 0, 1, 0.7f},
        {24, "paperStruct", FLOAT, 0, 1, 0.2f},
        {27, "paintStruct", FLOAT, 0, 0.01f, 0},
        {28, "paintStructLimit", FLOAT, 0, 1, 0},
        {31, "plaster", BOOL, 0, 0, 1},
        {32, "plasterBlendSpeed", FLOAT, 0, 0.001f, 0.0005f},
        {33, "plasterLimit", FLOAT, 0, 10000, 1000},
        {34, "plasterPaintLimit", FLOAT, 0, 10000, 2000},
        {35, "plasterFlowLimit", FLOAT, 0, 10000, 2000},
        {36, "plasterShiness", FLOAT, 0, 0.1f, 0.02f},
        {37, "plasterContrastLimit", FLOAT, 0, 100, 40},
        {38, "renderPaintContrast", FLOAT, 0, 100, 100},
        {39, "renderPaintLightness", FLOAT, 0, 100, 40},
        {40, "renderPaperContrast", FLOAT, 0, 100, 30},
        {41, "renderPaperLightness", FLOAT, 0, 100, 30},
        {42, "renderPaperMultiplier", FLOAT, 0, 1, 1},
        {43, "massLimit", FLOAT, 0, 1, 0.2f},
        {44, "massLimit2", FLOAT, 0, 1, 0.05f},
        {45, "maxDiffuseUV", FLOAT, 0, 1, 0.2f},
        {46, "maxLimitUV", FLOAT, 0, 4, 0.6f},
        {47, "paintStepMax", INT, 1, 10, 1},
        {48, "structToBrush", FLOAT, 0, 1, 0.4f},
        {49, "blendMidRatio", FLOAT, 0, 1, 0.4f},
        {51, "showWater", BOOL, 0, 0, 0},
        {54, "tiltSpeedX", FLOAT, -0.005f, 0.005f, 0},
        {55, "tiltSpeedY", FLOAT, -0.005f, 0.005f, 0},
        {56, "waterSpeed", FLOAT, 1, 5, 1.5f},
    };
    FluidParams params;
    params.ResetToDefaults(true);
    params.mParameters->UpdateTargetVars();
    auto& registry = *params.mParameters;
    EXPECT_EQ(registry.Count(), std::size(rows));
    for (Row const& r : rows) {
        Ids const id = Ids(r.id);
        ASSERT_TRUE(registry.HasParameter(id)) << r.name;
        Parameter* p = registry.GetParameter(id);
        EXPECT_EQ(p->mName, std::string("FluidParameterIds::") + r.name);
        EXPECT_EQ(p->mId, r.id);
        switch (r.type) {
        case FLOAT: {
            ParameterFloat* f = registry.GetFloat(id);
            ASSERT_EQ(p->mType, ParameterType::FLOAT) << r.name;
            EXPECT_EQ(f->mpRangeMap->mOutFrom, r.min) << r.name;
            EXPECT_EQ(f->mpRangeMap->mOutTo, r.max) << r.name;
            EXPECT_EQ(f->mpRangeMap->mInFrom, r.min) << r.name;
            EXPECT_EQ(f->mpRangeMap->mInTo, r.max) << r.name;
            EXPECT_EQ(f->mpRangeMap->mStep, 1.0f) << r.name;
            EXPECT_EQ(f->mValue, r.value) << r.name;
            EXPECT_EQ(*f->mpTargetVar, r.value) << r.name;
            break;
        }
        case INT: {
            ParameterInt* i = registry.GetInt(id);
            ASSERT_EQ(p->mType, ParameterType::INT) << r.name;
            EXPECT_EQ(i->mpRangeMap->mOutFrom, r.min) << r.name;
            EXPECT_EQ(i->mpRangeMap->mOutTo, r.max) << r.name;
            EXPECT_EQ(i->mValue, int(r.value)) << r.name;
            break;
        }
        case BOOL:
            ASSERT_EQ(p->mType, ParameterType::BOOL) << r.name;
            EXPECT_EQ(registry.GetBool(id)->mValue, r.value != 0) << r.name;
            break;
        case STRING:
            ASSERT_EQ(p->mType, ParameterType::STRING) << r.name;
            break;
        case COLOR:
            ASSERT_EQ(p->mType, ParameterType::COLOR) << r.name;
            break;
        }
    }
    for (int reserved : {16, 17, 25, 26, 29, 30, 50, 52, 53})
        EXPECT_FALSE(registry.HasParameter(Ids(reserved))) << reserved;
    EXPECT_EQ(registry.GetFloat(Ids(16))->mName, "UNKNOWN_SAFETY_FLOAT::16");

    // Members the engines read that are no parameters.
    EXPECT_EQ(params.dryPeriod, 4.0f);
    EXPECT_EQ(params.forcePeriod, 4.0f);
    EXPECT_FALSE(params.dryAllRequest);
    EXPECT_TRUE(params.evaporate);
    EXPECT_TRUE(params.brushEngineFlag);
    EXPECT_EQ(params.paperDryFactor, 1.0f);
    EXPECT_EQ(params.paperDryOffset, 0.0f);
    EXPECT_EQ(params.kickAmplitude, 0.0f);
    EXPECT_EQ(params.kickOffset, 0.0f);
}

TEST_F(FluidParamsTest, PaperValuesFromEmptySettings)
{
    FluidParams params;
    params.ResetToDefaults(true);
    params.mParameters->UpdateTargetVars();
    EXPECT_EQ(params.mPaperFilename, ":images/vellora/paper_1.png");
    EXPECT_EQ(params.mPaperColor, ColorA8(255, 255, 255, 255));
    EXPECT_EQ(params.mPaperScale, 1.0f);
    EXPECT_EQ(params.renderPaperMultiplier, 1.0f);
    EXPECT_EQ(params.dryme, 0.001f);
    EXPECT_EQ(params.wetme, 0.0001f);
}

TEST_F(FluidParamsTest, SettingsRoundTrip)
{
    {
        FluidParams params;
    }
    // Written even when nothing changed.
    EXPECT_EQ(stored("bg_paper_filename"), ":images/vellora/paper_1.png");
    EXPECT_EQ(stored("bg_paper_color"), "#ffffffff");
    EXPECT_EQ(stored("paper_texture_strength"), "1.000000");
    EXPECT_EQ(stored("paper_scale"), "1.000000");

    store("bg_paper_filename", QString::fromUtf8("/papiers/grain fin \xc3\xa9.png"));
    store("bg_paper_color", "#80102030");
    store("paper_texture_strength", "0.25");
    store("paper_scale", "2.5");
    {
        FluidParams params;
        EXPECT_EQ(params.mPaperFilename, "/papiers/grain fin \xc3\xa9.png");
        EXPECT_EQ(params.mPaperColor, ColorA8(0x30, 0x20, 0x10, 0x80));
        EXPECT_EQ(params.renderPaperMultiplier, 0.25f);
        EXPECT_EQ(params.mPaperScale, 2.5f);
    }
    EXPECT_EQ(stored("bg_paper_filename"), QString::fromUtf8("/papiers/grain fin \xc3\xa9.png"));
    EXPECT_EQ(stored("bg_paper_color"), "#80102030");
    EXPECT_EQ(stored("paper_texture_strength"), "0.250000");
    EXPECT_EQ(stored("paper_scale"), "2.500000");
}

// The paper loader scales the picture by the stored scale: a stored "8" from
// an edited settings file, once taken as is, asked it for sixteen times the
// pixels. It is clamped when the parameters are created, as by a reset.
TEST_F(FluidParamsTest, OutOfRangeOrUnreadableStoredPaperScaleIsClampedWhenCreated)
{
    struct Row { char const* text; float created; float reset; };
    Row const rows[] = {{"8", 4.0f, 4.0f},   {"abc", 0.5f, 0.5f},  {"0.75", 0.75f, 0.75f},
                        {"-3", 0.5f, 0.5f},  {"nan", 0.5f, 0.5f}, {"4.5", 4.0f, 4.0f}};
    for (Row const& r : rows) {
        store("paper_scale", r.text);
        FluidParams params;
        EXPECT_EQ(params.mPaperScale, r.created) << r.text;
        params.ResetToDefaults(true);
        params.mParameters->UpdateTargetVars();
        EXPECT_EQ(params.mPaperScale, r.reset) << r.text;
        clear_fluid_settings();
    }
    store("bg_paper_color", "not a colour");
    FluidParams params;
    EXPECT_EQ(params.mPaperColor, ColorA8(0, 0, 0, 255));
}

TEST_F(FluidParamsTest, TiltTakesPartOnlyWhenAsked)
{
    FluidParams params;
    for (Ids id : {FluidParameterIds::tiltSpeedX, FluidParameterIds::tiltSpeedY})
        params.mParameters->GetFloat(id)->SetOutputValue(0.004f);
    params.ResetToDefaults(false);
    EXPECT_EQ(params.mParameters->GetFloat(FluidParameterIds::tiltSpeedX)->mValue, 0.004f);
    EXPECT_EQ(params.mParameters->GetFloat(FluidParameterIds::tiltSpeedY)->mValue, 0.004f);
    params.ResetToDefaults(true);
    EXPECT_EQ(params.mParameters->GetFloat(FluidParameterIds::tiltSpeedX)->mValue, 0.0f);
    EXPECT_EQ(params.mParameters->GetFloat(FluidParameterIds::tiltSpeedY)->mValue, 0.0f);
}

TEST_F(FluidParamsTest, ChangedParameterReachesItsMemberOnlyAtTheNextUpdate)
{
    FluidParams params;
    params.mParameters->GetFloat(FluidParameterIds::drymeEdge)->SetOutputValue(60.0f);
    EXPECT_EQ(params.drymeEdge, 25.0f);
    params.mParameters->UpdateTargetVars();
    EXPECT_EQ(params.drymeEdge, 60.0f);
}

TEST_F(FluidParamsTest, AnEmptyPaperNameTurnsBackIntoTheDefaultTexture)
{
    FluidParams params;
    ParameterString* file = params.mParameters->GetString(FluidParameterIds::mPaperFilename);
    std::vector<std::string> seen;
    file->mOnChangeCallbacksTyped.Add(QThread::currentThread(), [&](ParameterString* p) { seen.push_back(p->mValue); });
    file->mValue = "";
    file->OnChange();
    EXPECT_EQ(file->mValue, ":images/vellora/paper_1.png");
    // Notified of the empty name and of the path; the paper listener, there
    // first, has replaced the value before a later listener reads it.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], ":images/vellora/paper_1.png");
    params.mParameters->UpdateTargetVars();
    EXPECT_EQ(params.mPaperFilename, ":images/vellora/paper_1.png");
    // Further resets install no second listener.
    params.ResetToDefaults(false);
    params.ResetToDefaults(false);
    seen.clear();
    file->mValue = "";
    file->OnChange();
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FluidParamsTest, DryingRhythmFollowsThePeakVelocity)
{
    struct Row { float peak; float period; float dryme; float wetme; };
    float const below = std::nextafter(0.2f, 0.0f);
    Row const rows[] = {
        {0.0f, 4.0f, 0.001f, 0.0001f},
        {below, 4.0f, 0.001f, 0.0001f},
        {0.2f, 1.0f, 0.00025f, 0.000025f},
        {5.0f, 1.0f, 0.00025f, 0.000025f},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.00025f, 0.000025f},
    };
    EXPECT_EQ(below, 0.199999988f);
    FluidParams p;
    for (Row const& r : rows) {
        p.UpdateFrameSteps(r.peak);
        // The period at once, the rates at the controller's next update.
        EXPECT_EQ(p.dryPeriod, r.period) << r.peak;
        EXPECT_EQ(p.mParameters->GetFloat(FluidParameterIds::dryme)->mValue, r.dryme) << r.peak;
        EXPECT_EQ(p.mParameters->GetFloat(FluidParameterIds::wetme)->mValue, r.wetme) << r.peak;
        p.mParameters->UpdateTargetVars();
        EXPECT_EQ(p.dryme, r.dryme) << r.peak;
        EXPECT_EQ(p.wetme, r.wetme) << r.peak;
    }
}
