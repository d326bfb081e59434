#include <gtest/gtest.h>

#include "common/painter/editors/editor_path_paint_params.h"
#include "common/painter/tools/brush_tindra.h"
#include "painter_rig.h"

namespace {

using B = BrushTindraParameterIds::Enum;
using S = StringsParameterIds::Enum;

class TindraPainter : public TestPainter
{
public:
    BrushTindra* GetBrushTindra() override { return &mBrush; }
    BrushTindra mBrush;
};

// A stroke's parameters taken from a brush whose values were then changed.
void init_from_changed_brush(EditorPathPaintParams& params, bool useGradient)
{
    BrushTindra stored;
    stored.mParameters.GetFloat(B::FADE)->SetOutputValue(4.0f);
    stored.mParameters.GetBool(B::DO_FILL)->mValue = false;
    stored.mStrings.mStringsParameters.GetFloat(S::MASS_1)->SetOutputValue(120.0f);
    stored.mStrings.mStringsParameters.GetEnum(S::MOUSE_FOLLOW_MODE)->mValue = StringsMouseFollowMode::HEAD;
    Gradient const gradient(QColor(30, 60, 90));
    params.Init(&stored.mParameters, &stored.mStrings.mStringsParameters, &gradient, QColor(7, 8, 9), useGradient);
}

} // namespace

TEST(EditorPathPaintParams, ApplyToPainterLoadsTheBrushAndTheColourSource)
{
    for (bool useGradient : {false, true}) {
        SCOPED_TRACE(useGradient);
        TindraPainter painter;
        EditorPathPaintParams params;
        init_from_changed_brush(params, useGradient);

        int gradients = 0, colours = 0;
        bool repaintDuringHook = true;
        painter.mSetGradientFunc = [&](Gradient const& g) {
            ++gradients;
            repaintDuringHook = painter.IsStrokeRepaintEnabled();
            EXPECT_TRUE(g == params.gradient);
        };
        painter.mSetBasicColorFunc = [&](QColor const& c) {
            ++colours;
            repaintDuringHook = painter.IsStrokeRepaintEnabled();
            EXPECT_EQ(c, QColor(7, 8, 9));
        };
        params.ApplyToPainter(&painter);

        // The values reached the variables the brush paints with.
        BrushTindra const& brush = painter.mBrush;
        EXPECT_EQ(brush.mFade, 4.0f);
        EXPECT_FALSE(brush.mDoFill);
        EXPECT_EQ(brush.mStrings.mMass1, 120.0f);
        EXPECT_EQ(brush.mStrings.mMouseFollowMode, StringsMouseFollowMode::HEAD);
        EXPECT_EQ(gradients, useGradient ? 1 : 0);
        EXPECT_EQ(colours, useGradient ? 0 : 1);
        EXPECT_FALSE(repaintDuringHook);
        EXPECT_TRUE(painter.IsStrokeRepaintEnabled());

        // Held off from outside, it stays held off by exactly one step.
        painter.SetStrokeRepaintEnabled(false);
        params.ApplyToPainter(&painter);
        EXPECT_FALSE(painter.IsStrokeRepaintEnabled());
        painter.SetStrokeRepaintEnabled(true);
        EXPECT_TRUE(painter.IsStrokeRepaintEnabled());
    }
}

TEST(EditorPathPaintParams, ApplyToPainterGivesStrokeRepaintBackWhenAColourHookIsMissing)
{
    TindraPainter painter;
    EditorPathPaintParams params;
    init_from_changed_brush(params, false);
    EXPECT_THROW(params.ApplyToPainter(&painter), std::bad_function_call);
    EXPECT_TRUE(painter.IsStrokeRepaintEnabled());

    // Without a Tindra brush only the colour source is set.
    TestPainter plain;
    int colours = 0;
    plain.mSetBasicColorFunc = [&](QColor const&) { ++colours; };
    params.ApplyToPainter(&plain);
    EXPECT_EQ(colours, 1);
    EXPECT_TRUE(plain.IsStrokeRepaintEnabled());
}
