#include "common/painter/viewport/viewport_editor_view.h"

#include "common/painter/editors/editor_view_access.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/viewport/viewport.h"
#include "common/painter/viewport/viewport_grid.h"

#include <QMutexLocker>

namespace {

class ViewportEditorViewReader : public EditorViewReader
{
public:
    EditorViewState Read(Viewport const* viewport) const override
    {
        EditorViewState s;
        Viewport::Transforms const t = viewport->GetTransforms();
        s.forward = t.forward;
        s.inverse = t.inverse;
        s.viewWidth = viewport->mWidth;
        s.viewHeight = viewport->mHeight;
        if (Canvas const* const canvas = viewport->mpCanvas) {
            s.canvasWidth = canvas->GetWidth();
            s.canvasHeight = canvas->GetHeight();
            s.canvasBorder = canvas->mBorder;
            s.sampleFactor = canvas->mSampleFactor;
        }
        return s;
    }

    EditorGridSnap SnapToGrid(Viewport const* viewport, bool xAxis, std::vector<float> const& coords) const override
    {
        EditorGridSnap r;
        if (!viewport->mpGrid)
            return r;
        // The grid reads the transforms, which the viewport's thread rewrites.
        QMutexLocker lock(&viewport->mMutex);
        int index = -1;
        float line = 0;
        std::pair<bool, float> const found = xAxis
                                                 ? viewport->mpGrid->SnapCanvasCoordsToGridX(coords, &index, &line)
                                                 : viewport->mpGrid->SnapCanvasCoordsToGridY(coords, &index, &line);
        r.found = found.first;
        r.correction = found.second;
        r.line = line;
        return r;
    }
};

} // namespace

void install_viewport_editor_view()
{
    static ViewportEditorViewReader const reader;
    install_editor_view_reader(&reader);
}
