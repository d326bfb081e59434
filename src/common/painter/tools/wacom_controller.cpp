#include "common/painter/tools/wacom_controller.h"

#include <QTabletEvent>

#include "common/painter/tools/brush.h"
#include "common/painter/tools/brush_eraser.h"
#include "common/painter/tools/brush_simple.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/painter_interface.h"
#include "common/painter/tools/tool_manager.h"
#include "parameters/scoped_guard.h"
#include "settings/settings.h"

namespace {

namespace SimpleIds = BrushSimpleParameterIds;
namespace EraserIds = BrushEraserParameterIds;

std::vector<SimpleIds::Enum> const kSimpleIds = {SimpleIds::OPACITY, SimpleIds::SIZE, SimpleIds::HARDNESS,
                                                 SimpleIds::STEP};
std::vector<EraserIds::Enum> const kEraserIds = {EraserIds::OPACITY, EraserIds::SIZE, EraserIds::HARDNESS,
                                                 EraserIds::STEP};
// The Tindra brush's own parameter, then those of its strings, in the
// order they are driven.
std::vector<BrushTindraParameterIds::Enum> const kTindraIds = {BrushTindraParameterIds::OPACITY};
std::vector<StringsParameterIds::Enum> const kTindraStringsIds = {
    StringsParameterIds::PART_NUM, StringsParameterIds::VEL_INF, StringsParameterIds::SLOW_1,
    StringsParameterIds::MASS_1,   StringsParameterIds::MASS_2,  StringsParameterIds::DIST_Z,
    StringsParameterIds::RANDD};

} // namespace

WacomController::WacomController(PainterInterface* painter)
    : mpPainter(painter)
{
    if (mpPainter)
        mpPainter->ExecBeforeMainLoop([this] { LoadSettings(); }, true);
}

void WacomController::LoadAmount(std::string const& name)
{
    Settings settings;
    settings.BeginGroup("wacom");
    QString const key = QString::fromStdString(name);
    bool const checked = settings.GetValue("checked_" + key).toBool();
    bool isInt = false;
    int const amount = settings.GetValue("val_" + key).toInt(&isInt);
    settings.endGroup();
    SetPressureFactor(name, checked && isInt ? float(amount) : 0.0f);
}

template <class B, class Ids>
void WacomController::LoadBrush(B* brush, std::vector<Ids> const& ids)
{
    if (!brush)
        return;
    for (Ids const id : ids)
        LoadAmount(brush->mParameters.GetFloat(id)->mName);
}

void WacomController::LoadSettings()
{
    {
        Settings settings;
        settings.BeginGroup("wacom");
        mUsePressure = settings.GetValue("use_pressure").toBool();
        settings.endGroup();
    }
    if (!mpPainter)
        return;
    if (BrushTindra* const tindra = mpPainter->GetBrushTindra()) {
        for (auto const id : kTindraIds)
            LoadAmount(tindra->mParameters.GetFloat(id)->mName);
        for (auto const id : kTindraStringsIds) {
            if (Parameter* const parameter = tindra->mStrings.mStringsParameters.GetParameter(id))
                LoadAmount(parameter->mName);
        }
    }
    LoadBrush(mpPainter->GetBrushSimple(), kSimpleIds);
    LoadBrush(mpPainter->GetBrushEraser(), kEraserIds);
}

void WacomController::ApplyPressure(float pressure)
{
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    mpPainter->SetStrokeRepaintEnabled(false);
    ScopedGuard repaint([this] { mpPainter->SetStrokeRepaintEnabled(true); });
    ToolManager* const tools = mpPainter->GetBrushManager();
    if (!tools)
        return;
    ToolId::Enum const tool = tools->mActiveId;
    switch (tool) {
    case ToolId::SIMPLE:
        if (BrushSimple* const brush = mpPainter->GetBrushSimple())
            ApplyPressure_Brush(pressure, brush, kSimpleIds);
        break;
    case ToolId::ERASER:
        if (BrushEraser* const brush = mpPainter->GetBrushEraser())
            ApplyPressure_Brush(pressure, brush, kEraserIds);
        break;
    case ToolId::TINDRA:
        if (BrushTindra* const brush = mpPainter->GetBrushTindra())
            ApplyPressure_Tindra(pressure, brush);
        break;
    case ToolId::AQUARELLE_PAINT_WATERCOLOR:
    case ToolId::AQUARELLE_PAINT_ACRYLIC:
    case ToolId::AQUARELLE_PAINT_INK:
    case ToolId::AQUARELLE_PAINT_PENCIL:
    case ToolId::AQUARELLE_PAINT_PASTEL:
    case ToolId::AQUARELLE_PAINT_MARKER:
    case ToolId::AQUARELLE_PAINT_AIRBRUSH:
    case ToolId::AQUARELLE_SMUDGE:
    case ToolId::AQUARELLE_ERASER:
    case ToolId::AQUARELLE_BLEND:
        // The watercolour brushes take their snapshot at every stroke start
        // and are driven by the raw pressure only.
        if (Brush* const brush = tools->mpActiveBrush)
            brush->SetPressure(pressure);
        break;
    default:
        break;
    }
}

void WacomController::ApplyPressure_Tindra(float pressure, BrushTindra* brush) const
{
    // The brush is not handed the pressure itself: its stroke-start values
    // plus the amounts are all it paints with.
    if (!brush->mPressureOnParameters || brush->mStrokeParameters.Count() == 0)
        brush->StoreStrokeParameters();
    brush->mPressureOnParameters = pressure != 0.0f;
    for (auto const id : kTindraIds)
        ApplyPressureToParameter(brush->mStrokeParameters.GetParameter(id), brush->mParameters.GetParameter(id),
                                 pressure);
    Parameters<StringsParameterIds::Enum>& strings = brush->mStrings.mStringsParameters;
    for (auto const id : kTindraStringsIds)
        ApplyPressureToParameter(brush->mStrokeStringsParameters.GetParameter(id), strings.GetParameter(id), pressure);
}

void WacomController::ApplyPressureToParameter(Parameter* snapshot, Parameter* target, float pressure) const
{
    if (!snapshot || !target)
        return;
    int const amount = int(GetPressureFactor(target->mName));
    if (amount == 0)
        return;
    if (target->mType == ParameterType::FLOAT) {
        auto* const from = dynamic_cast<ParameterFloat*>(snapshot);
        auto* const to = dynamic_cast<ParameterFloat*>(target);
        // Unrounded, like the other brushes: a 0..1 range would snap to its ends.
        if (from && to)
            to->SetInputValue(from->GetInputValueWithoutRounding() + float(amount) * pressure);
    } else if (target->mType == ParameterType::INT) {
        auto* const from = dynamic_cast<ParameterInt*>(snapshot);
        auto* const to = dynamic_cast<ParameterInt*>(target);
        if (from && to)
            to->SetInputValue(int(float(amount) * pressure + float(from->GetInputValue())));
    }
}

void WacomController::ProcessTabletEvent(QTabletEvent const& event)
{
    float const pressure = float(event.pressure());
    if (!mpPainter || !mpPainter->IsArtworkInitialized())
        return;
    if (event.type() == QEvent::TabletRelease) {
        ApplyPressure(0.0f);
        return;
    }
    ToolManager* const tools = mpPainter->GetBrushManager();
    Brush* const brush = tools ? tools->mpActiveBrush.load() : nullptr;
    if (brush && brush->IsDrawing() && !mUsePressure)
        return;
    ApplyPressure(pressure);
}
