#include <gtest/gtest.h>

#include "common/painter/action_manipulate_bounding_box.h"
#include "common/painter/action_vector_stroke_parameters_change.h"
#include "parameters/parameter_number.h"
#include "vector_rig.h"

namespace {

using B = BrushTindraParameterIds::Enum;

void spread_strings(EditorPath& path)
{
    for (int i = 0; i < 12; ++i) {
        path.first_frame_string.x[i] = 60.0f + 5.0f * float(i);
        path.first_frame_string.y[i] = 90.0f + 2.0f * float(i % 4);
    }
    path.first_frame_string.mCount = 12;
}

} // namespace

TEST(ActionManipulateBoundingBox, AFlipGivesSignFactorMinusOneAndUndoRedoAlternateTheSign)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(4);
        spread_strings(rig.Path());
        BoundingBoxEditor& box = *rig.layer->mpPathBoxEditor;
        box.UpdateFromObject();
        std::vector<Coord2d<float>> const handlesBefore = box.mPoints;
        std::vector<EditorPoint> const pointsBefore = rig.Path().points;
        box.mAngle = 0.2f;

        auto action = std::make_unique<ActionManipulateBoundingBox>(rig.editor.get(), nullptr, rig.layer, rig.LayerId());
        action->Start(0);
        // The drag mirrors the stroke about x = 100 and turns the box.
        box.mMirror = -1;
        box.mAngle = 0.7f;
        box.mScaleX = 2.0f;
        for (EditorPoint& pt : rig.Path().points)
            pt.x = 200.0f - pt.x;
        for (Coord2d<float>& h : box.mPoints)
            h.x = 200.0f - h.x;
        action->Finish();
        EXPECT_EQ(action->mSignFactor, -1);
        EXPECT_FLOAT_EQ(action->mAngleDifference, -0.5f);
        EXPECT_EQ(action->GetType(), 13);
        ActionManipulateBoundingBox* const held = action.get();
        ASSERT_TRUE(rig.actions->Add(std::move(action)));

        for (int cycle = 0; cycle < 2; ++cycle) {
            ASSERT_EQ(rig.actions->Undo(), held);
            EXPECT_EQ(box.mMirror, 1);
            EXPECT_FLOAT_EQ(box.mAngle, 0.2f);
            EXPECT_EQ(box.mScaleX, 1.0f);
            for (std::size_t i = 0; i < pointsBefore.size(); ++i)
                EXPECT_FLOAT_EQ(rig.Path().points[i].x, pointsBefore[i].x) << i;
            for (std::size_t i = 0; i < handlesBefore.size(); ++i)
                EXPECT_FLOAT_EQ(box.mPoints[i].x, handlesBefore[i].x) << i;
            EXPECT_EQ(rig.SelectedTool(), ToolId::TINDRA);
            ASSERT_EQ(rig.actions->Redo(), held);
            EXPECT_EQ(box.mMirror, -1);
            EXPECT_FLOAT_EQ(box.mAngle, 0.7f);
            EXPECT_EQ(box.mScaleX, 2.0f);
            EXPECT_FLOAT_EQ(rig.Path().points[0].x, 200.0f - pointsBefore[0].x);
        }
    });
}

TEST(ActionManipulateBoundingBox, PressAndReleaseOnAHandleWithoutMovementAddsAnEmptyAction)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(4);
        rig.editor->SetMode(EditorMode::PATH_BOX);
        BoundingBoxEditor& box = *rig.layer->mpPathBoxEditor;
        ASSERT_FALSE(box.mPoints.empty());
        Coord2d<float> const handle = box.mPoints[0];
        rig.Hover(handle);
        ASSERT_GE(box.mActiveHandle, 0);
        rig.Press(handle);
        ASSERT_NE(rig.editor->mpBoxAction, nullptr);
        rig.Release();
        EXPECT_EQ(rig.editor->mpBoxAction, nullptr);
        ASSERT_EQ(rig.actions->GetCount(), 1);
        auto* const action = dynamic_cast<ActionManipulateBoundingBox*>(rig.actions->GetUndoAction());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->mAngleDifference, 0.0f);
        EXPECT_EQ(action->mSignFactor, 1);
        EXPECT_TRUE(action->mPointDifferences.empty());
        EXPECT_TRUE(action->mHandleDifferences.empty());
        EXPECT_EQ(action->mBoxIndex, 0);
    });
}

TEST(ActionManipulateBoundingBox, AStringsBoxDragNeverMovesThePointsAndUndoPutsTheStringsBack)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(4);
        spread_strings(rig.Path());
        rig.layer->mpStringBoxEditor->mPoints.clear();
        rig.editor->SetPath(&rig.Path(), rig.layer->mpPathBoxEditor, rig.layer->mpStringBoxEditor);
        rig.editor->SetMode(EditorMode::STRINGS_BOX);
        BoundingBoxEditor& box = *rig.layer->mpStringBoxEditor;
        ASSERT_FALSE(box.mPoints.empty());
        std::vector<EditorPoint> const points = rig.Path().points;
        StringVec const strings = rig.Path().first_frame_string;
        std::vector<Coord2d<float>> const handles = box.mPoints;
        std::vector<Coord2d<float>> const pathHandles = rig.layer->mpPathBoxEditor->mPoints;

        Coord2d<float> const grab = box.mPoints[0];
        rig.Hover(grab);
        ASSERT_GE(box.mActiveHandle, 0);
        rig.Press(grab);
        for (int step = 1; step <= 4; ++step)
            rig.Drag({grab.x - 4.0f * float(step), grab.y - 3.0f * float(step)});
        rig.Release();
        ASSERT_EQ(rig.actions->GetCount(), 1);
        EXPECT_FALSE(rig.Path().first_frame_string == strings);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(rig.Path().points[i].x, points[i].x) << i;
            EXPECT_EQ(rig.Path().points[i].y, points[i].y) << i;
        }

        rig.actions->Undo();
        EXPECT_TRUE(rig.Path().first_frame_string == strings);
        for (std::size_t i = 0; i < handles.size(); ++i) {
            EXPECT_NEAR(box.mPoints[i].x, handles[i].x, 1e-3) << i;
            EXPECT_NEAR(box.mPoints[i].y, handles[i].y, 1e-3) << i;
        }
        // The path box is not re-read.
        EXPECT_EQ(rig.layer->mpPathBoxEditor->mPoints, pathHandles);
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(rig.Path().points[i].x, points[i].x) << i;
    });
}

TEST(ActionVectorStrokeParametersChange, ACopyOfThePaintParametersOutlivesItsSource)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(3);
        BrushTindra* const brush = rig.p->GetBrushTindra();
        Gradient const gradient(QColor(5, 5, 5));
        brush->mParameters.GetFloat(B::FADE)->SetOutputValue(1.5f);
        auto source = std::make_unique<EditorPathPaintParams>();
        source->Init(&brush->mParameters, &brush->mStrings.mStringsParameters, &gradient, QColor(9, 9, 9), false);
        int heard = 0;
        source->AddOnChangeCallback(CALLBACKS_ANY_THREAD, [&heard] { ++heard; }, false);

        // The stroke's parameters change; the action keeps a copy of the old.
        brush->mParameters.GetFloat(B::FADE)->SetOutputValue(4.0f);
        rig.Path().paint_params.Init(&brush->mParameters, &brush->mStrings.mStringsParameters, &gradient,
                                     QColor(40, 40, 40), false);
        rig.p->GetBrushManager()->SelectBrush(ToolId::PICK_COLOR);
        rig.editor->SetMode(EditorMode::INITIAL);
        ActionVectorStrokeParametersChange action(rig.p, &rig.Path(), *source, rig.LayerId());
        EXPECT_EQ(action.GetType(), 17);
        // The copy owns its parameters: changing one leaves the source alone.
        action.mParamsOld.brush_params.GetFloat(B::FADE)->SetOutputValue(1.25f);
        EXPECT_EQ(source->brush_params.GetFloat(B::FADE)->mValue, 1.5f);
        source.reset();
        // A listener of the source is one of the copy's too, beyond the source.
        heard = 0;
        action.mParamsOld.on_change.Process("");
        EXPECT_EQ(heard, 1);

        action.Undo();
        EXPECT_EQ(rig.Path().paint_params.brush_params.GetFloat(B::FADE)->mValue, 1.25f);
        EXPECT_EQ(brush->mParameters.GetFloat(B::FADE)->mValue, 1.25f);
        EXPECT_EQ(rig.colour, QColor(9, 9, 9));
        EXPECT_EQ(rig.SelectedTool(), ToolId::TINDRA);
        EXPECT_EQ(rig.editor->GetMode(), 0);
        action.Redo();
        EXPECT_EQ(rig.Path().paint_params.brush_params.GetFloat(B::FADE)->mValue, 4.0f);
        EXPECT_EQ(brush->mParameters.GetFloat(B::FADE)->mValue, 4.0f);
        EXPECT_EQ(rig.colour, QColor(40, 40, 40));
    });
}
