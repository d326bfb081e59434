#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "parameters/color_a.h"
#include "parameters/parameter_ids.h"
#include "parameters/parameters.h"

// Every tunable value of the fluid simulation and of the paper sheet. The
// engines read the plain members while they step; panels, files and the
// debug panel go through the registry, whose parameters mirror the members
// (the controller copies them over before each step). The four paper values
// are kept in the settings group "fluid".
class FluidParams : public QObject
{
public:
    FluidParams();
    ~FluidParams() override;

    // Registers every parameter not registered yet and gives every registered
    // one its default; the paper values come from the settings. The canvas
    // tilt takes part only with withTilt.
    void ResetToDefaults(bool withTilt);
    // Chooses the drying rhythm from the peak velocity of the step that just ran.
    void UpdateFrameSteps(float peakVelocity);
    // Writes the four paper values into the settings.
    void SaveSettings();

    // Whether the simulation is paused, read from the registry (the member
    // follows only at the controller's next update).
    bool IsPausedNow() const;
    // The paper values as the registry holds them now.
    std::string GetPaperFilenameNow() const;
    bool GetPaperTileNow() const;
    float GetPaperScaleNow() const;

    std::unique_ptr<Parameters<FluidParameterIds::Enum>> mParameters;

    std::string mPaperFilename;
    bool mPaperTile = true;
    bool mPaperVisible = true;
    ColorA8 mPaperColor;
    float mPaperScale = 1.0f;
    bool mPaused = false;
    float dryPeriod = 4.0f;
    float forcePeriod = 4.0f;
    float dryme = 0.001f;
    float drymeSub = 0.995f;
    float drymeEdge = 25.0f;
    float drymeStruct = 2.0f;
    float wetme = 0.0001f;
    float wetWater = 50.0f;
    float dryTotal = 0.3f;
    float force = 1.0f;
    float smoothCycles = 0.0f;
    float diffuseUV = 0.5f;
    // Read by the second engine's random velocity kicks, which stay off while
    // the amplitude is not above 0; nothing else sets them.
    float kickAmplitude = 0.0f;
    float kickOffset = 0.0f;
    float flowStart = 1.0f;
    float flowDry = 1.0f;
    int flowMax = 255;
    float massMax = 8.0f;
    int projectCycles = 1;
    float projectForce = 0.7f;
    float paperStruct = 0.2f;
    float paperDryOffset = 0.0f;
    float paperDryFactor = 1.0f;
    float paintStruct = 0.0f;
    float paintStructClamp = 0.0f;
    float paintStructLimit = 0.0f;
    int neighbourRadius = 0;
    float neighbourFactor = 0.0f;
    bool plaster = true;
    float plasterBlendSpeed = 0.0005f;
    float plasterLimit = 1000.0f;
    float plasterPaintLimit = 2000.0f;
    float plasterFlowLimit = 2000.0f;
    float plasterShiness = 0.02f;
    float plasterContrastLimit = 40.0f;
    float plasterLightCap = 0.0f;
    float reliefSmoothing = 0.0f;
    float renderPaintContrast = 100.0f;
    float renderPaintLightness = 40.0f;
    float renderPaperContrast = 30.0f;
    float renderPaperLightness = 30.0f;
    float renderPaperMultiplier = 1.0f;
    float massLimit = 0.2f;
    float massLimit2 = 0.05f;
    float maxDiffuseUV = 0.2f;
    float maxLimitUV = 0.6f;
    int paintStepMax = 1;
    float structToBrush = 0.4f;
    float blendMidRatio = 0.4f;
    // The blend tools' Mid pass; on from construction and never switched off.
    bool blendMid = true;
    bool dryAllRequest = false;
    bool showWater = false;
    bool evaporate = true;
    bool brushEngineFlag = true;
    float tiltSpeedX = 0.0f;
    float tiltSpeedY = 0.0f;
    float waterSpeed = 1.5f;

private:
    bool mPaperListenerInstalled = false;

    void RegisterOrResetFloat(FluidParameterIds::Enum id, float* member, float min, float max, float value);
    void RegisterOrResetInt(FluidParameterIds::Enum id, int* member, int min, int max, int value);
    void RegisterOrResetBool(FluidParameterIds::Enum id, bool* member, bool value);
    void RegisterOrResetString(FluidParameterIds::Enum id, std::string* member, std::string const& value);
    void RegisterOrResetColor(FluidParameterIds::Enum id, ColorA8* member, ColorA8 value);
};
