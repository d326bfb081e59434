#pragma once

#include <QColor>
#include <QImage>
#include <QMutex>

#include <atomic>
#include <memory>

#include "common/painter/editors/affine_transform.h"
#include "common/painter/tools/brush.h"
#include "common/core/dpi_manager.h"
#include "parameters/color_a.h"
#include "parameters/owner_alive.h"
#include "parameters/parameter_bool.h"

class PainterInterface;

// Whether p lies strictly inside the parallelogram onto which the affine
// part of m maps box: the corners (x0, y0), (x1, y0) and (x0, y1) are mapped
// in double precision, the test runs in T.
template <class T>
bool IsInsideOrientedBBox(Coord2d<T> p, BoundingBox<T> const& box, AffineTransformMapper const& m)
{
    auto map = [&m](T x, T y) {
        return Coord2d<T>(T(m.m11 * double(x) + m.m21 * double(y) + m.dx),
                          T(m.m12 * double(x) + m.m22 * double(y) + m.dy));
    };
    Coord2d<T> const a = map(box.x0, box.y0);
    Coord2d<T> const b = map(box.x1, box.y0);
    Coord2d<T> const d = map(box.x0, box.y1);
    T const ux = b.x - a.x, uy = b.y - a.y;
    T const vx = d.x - a.x, vy = d.y - a.y;
    T const qx = p.x - a.x, qy = p.y - a.y;
    T const qu = qx * ux + qy * uy;
    T const qv = qx * vx + qy * vy;
    return T(0) < qu && qu < ux * ux + uy * uy && T(0) < qv && qv < vx * vx + vy * vy;
}

// The mapper the other way: the inverted affine transform, the angle
// negated, the scale factors inverted, the rest as it is. A transform that
// cannot be inverted gives all-zero coefficients.
AffineTransformMapper inverse_mapper(AffineTransformMapper const& m);

// The colour picker. While the pointer is pressed every step samples the
// colour under it from the pick source, averaged over the sample size, and
// makes it the basic colour, or, in mix mode, hands it to the colour panel
// as a colour click. The first step of each pick stroke remembers the basic
// colour from before the pick, which ResetBasicColor (Esc) puts back.
//
// Picking runs on the painter thread. The cursor runs on the GUI thread and
// never samples there: the painter thread samples for it at its next step
// and publishes the colour, which the cursor shows.
class BrushPickColor : public Brush
{
public:
    enum PickSource : int
    {
        LAYER = 0,
        ALL_LAYERS = 1,
        CANVAS = 2,
    };

    BrushPickColor(Mouse const* mouse, int width, int height, PainterInterface* painter);
    ~BrushPickColor() override;

    void UpdateParams() override {}
    void UpdateInternal(AffineTransformMapper const& view) override;
    // A box above and right of the pointer.
    BoundingBox<int> GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view) override;
    // Two half discs, the stroke colour above and the colour from before the
    // pick below, under a ring; nothing off the pick bounds.
    BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                Image const* background, int outsideColor) override;

    // Painter thread. The colour of one canvas pixel from the pick source;
    // false, out untouched, outside the canvas or for an unknown source.
    bool GetColorAt(int x, int y, ColorA8P& out) const;
    // Painter thread. The weighted mean over the sample size's block of the
    // pixels whose alpha is above 5; transparent black when their weights
    // sum to less than 1.
    ColorA8P SampleColor(int x, int y) const;
    // The canvas grown by the sample radius.
    BoundingBox<float> GetPickBounds() const;
    // Any thread: has the painter make the colour from before the last pick
    // the basic colour again. Nothing before the first pick.
    void ResetBasicColor();

    // The stored colour: the basic colour from before the last pick stroke;
    // transparent black before any.
    QColor GetPreviousColor() const;
    // Any thread: the colour to put back, as the painter takes it when the
    // picker is selected.
    void SetPreviousColor(QColor const& colour);

    PainterInterface* mpPainter;
    // Set by the tool panel from the GUI thread.
    std::atomic<int> mPickSource{CANVAS};
    // 0 one pixel, 1 a 3 x 3 block, 2 a 5 x 5 block.
    std::atomic<int> mSampleSize{0};
    // Canvas pixels where the last colour was handed on.
    Coord2d<float> mLastPickPos;
    bool mMixMode = false;
    // "MixModeActive": switched by the colour panel's and the tool panel's
    // mix buttons from any thread; mirrored into mMixMode at every step.
    ParameterBool mMixModeParameter;

protected:
    // GUI thread: asks for a sample at p (canvas pixels) at the painter's
    // next step and returns the colour published last, with whether there
    // is one.
    bool CursorSample(Coord2d<int> p, ColorA8P& colour);
    // The colour the last step published, from a pick or for the cursor.
    bool PublishedSample(ColorA8P& colour) const;

    // The frame the small cursor draws over its discs.
    QImage mCursorFrame;

private:
    // Painter thread: the wet colour of the fluid engine at a canvas pixel;
    // transparent black without an engine or outside its sheet.
    ColorA8P WetColorAt(int x, int y) const;
    void ServeCursorSample();
    void Publish(ColorA8P colour);

    mutable QMutex mMutex; // the fields below
    QColor mPreviousColor{0, 0, 0, 0};
    bool mHasPreviousColor = false;
    Coord2d<int> mCursorRequest;
    bool mCursorRequested = false;
    ColorA8P mCursorColour;
    bool mCursorColourValid = false;
};

// The program's picker: BrushPickColor with a large round loupe for its
// cursor, sized by the interface scale and rebuilt when the DPI changes.
class BrushPickColorTriple : public BrushPickColor
{
public:
    BrushPickColorTriple(Mouse const* mouse, int width, int height, PainterInterface* painter);
    ~BrushPickColorTriple() override;

    // The loupe image's square centred on the pointer.
    BoundingBox<int> GetCursorBoundingBox(Coord2d<float> position, AffineTransformMapper const& view) override;
    // From the outside in: the stroke colour above and the colour from
    // before the pick below, a ring in the colour under the pointer, a
    // see-through centre with a cross.
    BoundingBox<int> DrawCursor(QPainter* painter, Coord2d<float> position, AffineTransformMapper const& view,
                                Image const* background, int outsideColor) override;

    // The loupe's sizes for the interface scale s = trunc(scaled DPI) / 72.
    struct Loupe
    {
        double outer = 0;
        double middle = 0;
        double inner = 0;
        double crossOuter = 0;
        double crossInner = 0;
        int side = 0;
    };
    Loupe GetLoupe() const;

private:
    void RebuildLoupe();

    mutable QMutex mLoupeMutex; // the loupe and its image, rebuilt on the brush's thread
    Loupe mLoupe;
    std::unique_ptr<QImage> mpCursorImage;
    // Alive while the brush is: the DPI listener does nothing once it is gone.
    OwnerAlive<BrushPickColor> mAlive{this};
    DpiManager::Listener mDpiListener;
};
