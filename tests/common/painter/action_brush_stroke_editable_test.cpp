#include <gtest/gtest.h>

#include "common/painter/layers/layer_editable.h"
#include "common/painter/painter_rig.h"
#include "common/painter/action_brush_stroke_editable.h"
#include "common/painter/action_point.h"
#include "parameters/parameter_number.h"
#include "vector_rig.h"

namespace {

using B = BrushTindraParameterIds::Enum;

std::vector<float> pressures(EditorPath const& path)
{
    std::vector<float> out;
    for (EditorPoint const& pt : path.points)
        out.push_back(pt.pressure);
    return out;
}

// The stroke's own parameters: the live brush's, with FADE at the value given.
void give_params(VectorRig& rig, float fade)
{
    BrushTindra* const brush = rig.p->GetBrushTindra();
    brush->mParameters.GetFloat(B::FADE)->SetOutputValue(fade);
    Gradient const gradient(QColor(10, 20, 30));
    rig.Path().paint_params.Init(&brush->mParameters, &brush->mStrings.mStringsParameters, &gradient,
                                 QColor(1, 2, 3), false);
}

} // namespace

TEST(ActionBrushStrokeEditable, UndoOfTheFirstStrokeLeavesAnEmptyPathModeZeroAndTheTindraBrush)
{
    VectorRig rig;
    rig.Run([&] {
        rig.p->GetBrushManager()->SelectBrush(ToolId::PICK_COLOR);
        rig.editor->SetMode(EditorMode::INITIAL);
        auto action = std::make_unique<ActionBrushStrokeEditable>(rig.editor.get(), rig.LayerId(), rig.layers);
        action->Start(&rig.Path());
        rig.MakeStroke(4);
        give_params(rig, 3.0f);
        action->Finish(&rig.Path());
        EXPECT_EQ(action->GetType(), 4);
        EXPECT_EQ(action->WorksOnLayerWithId(), rig.LayerId());
        ASSERT_TRUE(rig.actions->Add(std::move(action)));

        ASSERT_NE(rig.actions->Undo(), nullptr);
        EXPECT_TRUE(rig.Path().points.empty());
        EXPECT_EQ(rig.editor->GetMode(), 0);
        EXPECT_EQ(rig.SelectedTool(), ToolId::TINDRA);
        // The box editors work on the layer's own path again.
        EXPECT_EQ(rig.layer->mpPathBoxEditor->mpObject, &rig.Path());
        EXPECT_EQ(rig.layer->mpStringBoxEditor->mpObject, &rig.Path().first_frame_string);

        ASSERT_NE(rig.actions->Redo(), nullptr);
        EXPECT_EQ(rig.Path().points.size(), 4u);
        EXPECT_EQ(rig.p->GetBrushTindra()->mParameters.GetFloat(B::FADE)->mValue, 3.0f);
    });
}

TEST(ActionBrushStrokeEditable, UndoOfAClearBringsBackPointsStringsParametersAndBothBoxes)
{
    VectorRig rig;
    rig.Run([&] {
        rig.MakeStroke(5);
        EditorPath& path = rig.Path();
        for (int i = 0; i < 10; ++i) {
            path.first_frame_string.x[i] = 40.0f + float(i);
            path.first_frame_string.y[i] = 70.0f - float(i);
        }
        path.first_frame_string.mCount = 10;
        path.string_seed = 77;
        give_params(rig, 2.5f);
        rig.layer->mpPathBoxEditor->UpdateFromObject();
        rig.layer->mpStringBoxEditor->UpdateFromObject();
        rig.layer->mpPathBoxEditor->mAngle = 0.5f;
        rig.layer->mpPathBoxEditor->mScaleX = 1.5f;
        rig.layer->mpStringBoxEditor->mAngle = -0.25f;
        rig.layer->mpStringBoxEditor->mScale = 0.75f;
        EditorPath const before = path;
        std::vector<float> const beforePressures = pressures(path);
        BoundingBoxEditor const pathBox = *rig.layer->mpPathBoxEditor;
        BoundingBoxEditor const stringsBox = *rig.layer->mpStringBoxEditor;

        // Clearing, as the painter records it.
        rig.editor->SetMode(EditorMode::POINT);
        auto action = std::make_unique<ActionBrushStrokeEditable>(rig.editor.get(), rig.LayerId(), rig.layers);
        action->Start(&path);
        rig.layer->Clear();
        action->Finish(&path);
        ASSERT_TRUE(rig.actions->Add(std::move(action)));
        ASSERT_TRUE(path.points.empty());
        // The live brush moved on since.
        rig.p->GetBrushTindra()->mParameters.GetFloat(B::FADE)->SetOutputValue(7.0f);

        ASSERT_NE(rig.actions->Undo(), nullptr);
        EXPECT_TRUE(path == before);
        EXPECT_EQ(pressures(path), beforePressures);
        EXPECT_EQ(path.string_seed, 77u);
        EXPECT_TRUE(path.first_frame_string == before.first_frame_string);
        EXPECT_TRUE(path.paint_params == before.paint_params);
        EXPECT_EQ(rig.p->GetBrushTindra()->mParameters.GetFloat(B::FADE)->mValue, 2.5f);
        EXPECT_EQ(rig.colour, QColor(1, 2, 3));
        BoundingBoxEditor const& box = *rig.layer->mpPathBoxEditor;
        BoundingBoxEditor const& sbox = *rig.layer->mpStringBoxEditor;
        EXPECT_EQ(box.mAngle, 0.5f);
        EXPECT_EQ(box.mScaleX, 1.5f);
        EXPECT_EQ(box.mPoints, pathBox.mPoints);
        EXPECT_EQ(sbox.mAngle, -0.25f);
        EXPECT_EQ(sbox.mScale, 0.75f);
        EXPECT_EQ(sbox.mPoints, stringsBox.mPoints);
        // A mode other than the initial one stays while the path has points.
        EXPECT_EQ(rig.editor->GetMode(), EditorMode::POINT);
    });
}

TEST(ActionBrushStrokeEditable, AlternatingUndoAndRedoGivesIdenticalPathsAndStrokesNeverMerge)
{
    VectorRig rig;
    rig.Run([&] {
        EditorPath& path = rig.Path();
        auto stroke = [&](int n) {
            auto action = std::make_unique<ActionBrushStrokeEditable>(rig.editor.get(), rig.LayerId(), rig.layers);
            action->Start(&path);
            rig.MakeStroke(n);
            path.points.back().x += float(n);
            action->Finish(&path);
            return rig.actions->Add(std::move(action));
        };
        ASSERT_TRUE(stroke(3));
        EditorPath const first = path;
        ASSERT_TRUE(stroke(6));
        EditorPath const second = path;
        std::vector<float> const secondPressures = pressures(path);
        // Two strokes in a row are two steps.
        EXPECT_EQ(rig.actions->GetCount(), 2);

        for (int cycle = 0; cycle < 5; ++cycle) {
            SCOPED_TRACE(cycle);
            ASSERT_NE(rig.actions->Undo(), nullptr);
            EXPECT_TRUE(path == first);
            EXPECT_EQ(path.points.size(), 3u);
            ASSERT_NE(rig.actions->Redo(), nullptr);
            EXPECT_TRUE(path == second);
            EXPECT_EQ(pressures(path), secondPressures);
        }
        ASSERT_NE(rig.actions->Undo(), nullptr);
        ASSERT_NE(rig.actions->Undo(), nullptr);
        EXPECT_TRUE(path.points.empty());
    });
}

// The vector actions load the stroke into the Tindra brush and make it the
// current tool; a painter without that brush keeps its tool and its
// parameters, and nothing reaches through a null brush.
TEST(ActionBrushStrokeEditable, UndoingWithoutATindraBrushKeepsTheCurrentToolAndDoesNotCrash)
{
    TestPainter painter;
    install_core(painter, 64, 48);
    std::unique_ptr<FakeBrush> pick;
    add_active_brush(painter, ToolId::PICK_COLOR, pick);
    ASSERT_EQ(painter.GetBrushTindra(), nullptr);
    LayerManager* const layers = painter.GetLayerManager();
    LayerEditable* const layer = layers->AddNewLayerEditable();
    Editor editor(&painter, painter.GetMouse(), layers, nullptr);
    editor.SetMode(EditorMode::INITIAL);

    auto action = std::make_unique<ActionBrushStrokeEditable>(&editor, layer->GetId(), layers);
    action->Start(layer->mpPath);
    layer->mpPath->AppendPoint(1, 1, {5, 5}, 0.5f);
    layer->mpPath->AppendPoint(1, 1, {25, 5}, 0.5f);
    action->Finish(layer->mpPath);
    ASSERT_TRUE(painter.GetActions()->Add(std::move(action)));
    auto add = std::make_unique<ActionAddPoint>(&editor, layer->mpPath, 1, layer->GetId(), EditorPoint{});
    layer->mpPath->InsertPoint(1, EditorPoint{});
    ASSERT_TRUE(painter.GetActions()->Add(std::move(add)));

    ASSERT_NE(painter.GetActions()->Undo(), nullptr);
    EXPECT_EQ(layer->mpPath->points.size(), 2u);
    ASSERT_NE(painter.GetActions()->Redo(), nullptr);
    ASSERT_NE(painter.GetActions()->Undo(), nullptr);
    ASSERT_NE(painter.GetActions()->Undo(), nullptr);
    EXPECT_TRUE(layer->mpPath->points.empty());
    EXPECT_EQ(editor.GetMode(), 0);
    EXPECT_EQ(painter.GetBrushManager()->mSelectedId.load(), ToolId::PICK_COLOR);
    painter.GetActions()->Clear();
}
