#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/core/gradient.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/editors/editor_path.h"
#include "common/painter/layers/layer_editable.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/tools/brush_tindra.h"
#include "common/painter/tools/tool_manager.h"
#include "common/painter/editor.h"
#include "common/painter/viewport/viewport.h"
#include "common/painter/headless_painter.h"
#include "undo/actions.h"

// A set-up painter on a thread of its own with its Tindra brush, an editable
// layer made current, and a stroke editor on that layer's path. Everything
// of the test runs on the painter thread (Run), where the editor's work runs
// at once.
class VectorRig
{
public:
    VectorRig()
    {
        p = headless.painter();
        Run([this] {
            p->SetupPainterCore(240, 160);
            p->StopPeriodicUpdate();
            // The colour panel's hooks, as the window installs them.
            p->mSetBasicColorFunc = [this](QColor const& c) { colour = c; };
            p->mSetGradientFunc = [](Gradient const&) {};
            layers = p->GetLayerManager();
            layer = layers->AddNewLayerEditable();
            layers->SelectLayer(layer->GetId(), true);
            editor = std::make_unique<Editor>(p, p->GetMouse(), layers, p->GetViewport());
            p->BindEditors(editor.get(), p->GetCoronaFieldEditor());
            actions = p->GetActions();
            actions->Clear();
        });
    }

    ~VectorRig()
    {
        Run([this] {
            actions->Clear();
            p->BindEditors(nullptr, p->GetCoronaFieldEditor());
            editor.reset();
        });
    }

    void Run(std::function<void()> const& f) { headless.Run(f); }

    EditorPath& Path() const { return *layer->mpPath; }
    int LayerId() const { return layer->GetId(); }

    // n points along a line, 30 canvas units apart, pressures 0.1, 0.2, …;
    // the end points are key points, the others follow keys.
    void MakeStroke(int n, bool innerKeys = false)
    {
        EditorPath& path = Path();
        path.points.clear();
        for (int i = 0; i < n; ++i) {
            EditorPoint pt;
            pt.x = 30.0f + 30.0f * float(i);
            pt.y = 60.0f;
            pt.pressure = 0.1f * float(i + 1);
            pt.is_snap = (i == 0 || i == n - 1 || innerKeys) ? 1 : 0;
            pt.mbut = 1;
            pt.type = 1;
            path.points.push_back(pt);
        }
        path.UpdateCurve();
        layer->mpPathBoxEditor->mPoints.clear();
        layer->mpStringBoxEditor->mPoints.clear();
        editor->SetPath(&path, layer->mpPathBoxEditor, layer->mpStringBoxEditor);
    }

    // The pointer (in view pixels) over the canvas point.
    Coord2d<float> ToView(Coord2d<float> c) const
    {
        AffineTransformMapper const m = p->GetViewport()->GetTransforms().forward;
        return Coord2d<float>(float(m.m11 * c.x + m.m21 * c.y + m.dx), float(m.m12 * c.x + m.m22 * c.y + m.dy));
    }

    void Hover(Coord2d<float> canvas)
    {
        Mouse& m = *p->GetMouse();
        m.SetButtons(Mouse::NO_BUTTON);
        m.Move(ToView(canvas));
        editor->MouseMove();
    }

    void Press(Coord2d<float> canvas)
    {
        Mouse& m = *p->GetMouse();
        m.Move(ToView(canvas));
        m.SetButtons(Mouse::LEFT_BUTTON);
        m.mPosPress = m.mPos;
        editor->MousePress();
    }

    void Drag(Coord2d<float> canvas)
    {
        Mouse& m = *p->GetMouse();
        m.SetButtons(Mouse::LEFT_BUTTON);
        m.Move(ToView(canvas));
        editor->MouseMove();
    }

    void Release()
    {
        Mouse& m = *p->GetMouse();
        m.mPosRelease = m.mPos;
        m.SetButtons(Mouse::NO_BUTTON);
        editor->MouseRelease();
    }

    ToolId::Enum SelectedTool() const { return p->GetBrushManager()->mSelectedId.load(); }

    HeadlessPainter headless;
    TestPainter* p = nullptr;
    LayerManager* layers = nullptr;
    LayerEditable* layer = nullptr;
    Actions* actions = nullptr;
    std::unique_ptr<Editor> editor;
    QColor colour;
};
