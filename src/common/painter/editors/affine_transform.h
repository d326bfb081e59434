#pragma once

#include <QTransform>

#include <cstddef>
#include <iosfwd>
#include <type_traits>
#include <vector>

class QLineF;

// The parts of a placement, as bits. A mask of them leaves parts out of
// AffineTransformParams::GetQTransform and tells which parts a mapper has.
namespace AffineTransformPart {
enum Enum : int
{
    TRANSLATION = 1,
    ROTATION = 2,
    SCALE = 4,
    FLIP = 8,
};
}

// The editable placement: a source point is scaled and flipped along its
// own axes, then rotated, then translated:
//   x' = cos a * sx*fx * x - sin a * sy*fy * y + tx
//   y' = sin a * sx*fx * x + cos a * sy*fy * y + ty
// with a the angle in radians; a positive angle turns clockwise on a screen
// whose y axis points down. The default value is the identity.
struct AffineTransformParams
{
    double angle = 0; // degrees
    double sx = 1;
    double sy = 1;
    double fx = 1; // +1 or -1
    double fy = 1; // +1 or -1
    double tx = 0;
    double ty = 0;

    // The parts named in mask are left out.
    QTransform GetQTransform(int mask) const;
    QTransform GetInvertedQTransform(int mask) const;

    // This transform first, then next. The angles add and the factors
    // multiply, so the result is the exact product only when next scales
    // both axes alike or this one does not rotate.
    AffineTransformParams Compose(AffineTransformParams const& next) const;
    void ComposeInPlace(AffineTransformParams const& next);

    // Edits that keep the image of the pivot (px, py) where it was.
    void SetAngleAroundPoint(double newAngle, double px, double py);
    void ClearAngleAroundPoint(double px, double py);
    // Bit 1 negates fx, bit 2 negates fy.
    void FlipAroundPoint(int mask, double px, double py);
    void SetScaleAroundPoint(double newSx, double newSy, double px, double py);

    // sx = sy = |s|; nothing else changes.
    void SetUniformScale(double s);

    // Translation that centres the content (0, 0)-(contentW, contentH) in
    // the view; angle, scale and flips stay.
    void CentreContent(double viewW, double viewH, double contentW, double contentH);
    // No rotation and the largest uniform scale that fits the content into
    // the view less the margins (percent of the view), centred; flips stay.
    void FitContent(double viewW, double viewH, double contentW, double contentH, double marginXPercent,
                    double marginYPercent);

    // A two-pointer gesture over a base transform: the start line maps onto
    // the current one. The combined angle (baseAngle + angle) snaps to the
    // nearest multiple of 90 degrees within snapDegrees, the combined scales
    // stay within minScale..maxScale. A null line changes nothing.
    void SetFromLines(QLineF const& start, QLineF const& current, double baseSx, double baseSy, double baseAngle,
                      double snapDegrees, double minScale, double maxScale);
};

// "0 angle sx sy fx fy tx ty" in the stream's floating-point format; the
// pointer recordings carry it on their first line. Reading skips the
// leading character; failures show only in the stream's state.
std::ostream& operator<<(std::ostream& os, AffineTransformParams const& p);
std::istream& operator>>(std::istream& is, AffineTransformParams& p);

// A placement prepared for mapping in one direction. Points map through the
// matrix: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy. The layout is
// fixed: brushes and pointer states read the fields directly (the zoom of a
// view is its forward mapper's sx).
struct AffineTransformMapper
{
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;
    double angle = 0;
    double sx = 1;
    double sy = 1;
    double fx = 1;
    double fy = 1;
    // AffineTransformPart bits of the parts present in the source placement.
    int kind = 0;

    // From source to target.
    static AffineTransformMapper Forward(AffineTransformParams const& p);
    // From target back to source: the inverted matrix, the angle negated and
    // the scales inverted; the flips stay as they are.
    static AffineTransformMapper Inverse(AffineTransformParams const& p);

    // The parts present in p, compared exactly; a NaN field counts as absent.
    static int KindOf(AffineTransformParams const& p);
};

static_assert(std::is_trivially_copyable<AffineTransformMapper>::value, "mappers are copied into queued work");
static_assert(std::is_standard_layout<AffineTransformMapper>::value, "the field layout is part of the interface");
static_assert(offsetof(AffineTransformMapper, angle) == 6 * sizeof(double)
                  && offsetof(AffineTransformMapper, sx) == 7 * sizeof(double),
              "six coefficients, then the angle, then the scales");

// The zoom factors the view steps through, ascending from 0.01 to 100.
std::vector<float> GetZoomSteps();
