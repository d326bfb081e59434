#include "common/painter/editors/affine_transform.h"

#include <QLineF>

#include <cmath>
#include <complex>
#include <istream>
#include <ostream>

namespace {

// Composition works in single precision: the angle is turned into radians
// with the single-precision factor and its sine and cosine come from a
// single-precision complex exponential.
struct SinCos
{
    double c;
    double s;
};

SinCos single_precision_sin_cos(double degrees)
{
    float const factor = float(M_PI / 180.0);
    float const radians = float(degrees * double(factor));
    std::complex<float> const e = std::exp(std::complex<float>(0.f, radians));
    return {double(e.real()), double(e.imag())};
}

// translate(p) * rotate * scale-and-flip * translate(-p): the placement's
// linear part about the pivot; its translation part is p - L p.
QTransform about_pivot(AffineTransformParams const& p, double px, double py)
{
    QTransform t;
    t.translate(px, py);
    t.rotate(p.angle);
    t.scale(p.sx * p.fx, p.sy * p.fy);
    t.translate(-px, -py);
    return t;
}

// Moves the translation of changed so that the pivot maps where it did under before.
void keep_pivot(AffineTransformParams const& before, AffineTransformParams& changed, double px, double py)
{
    QTransform const q0 = about_pivot(before, px, py);
    QTransform const q1 = about_pivot(changed, px, py);
    changed.tx = before.tx - (q0.dx() - q1.dx());
    changed.ty = before.ty - (q0.dy() - q1.dy());
}

} // namespace

QTransform AffineTransformParams::GetQTransform(int mask) const
{
    QTransform t;
    if (!(mask & AffineTransformPart::TRANSLATION))
        t.translate(tx, ty);
    if (!(mask & AffineTransformPart::ROTATION))
        t.rotate(angle);
    bool const noScale = mask & AffineTransformPart::SCALE;
    bool const noFlip = mask & AffineTransformPart::FLIP;
    if (!noScale && !noFlip)
        t.scale(sx * fx, sy * fy);
    else if (!noScale)
        t.scale(sx, sy);
    else if (!noFlip)
        t.scale(fx, fy);
    return t;
}

QTransform AffineTransformParams::GetInvertedQTransform(int mask) const
{
    return GetQTransform(mask).inverted();
}

AffineTransformParams AffineTransformParams::Compose(AffineTransformParams const& next) const
{
    AffineTransformParams r;
    r.angle = angle + next.angle;
    r.sx = sx * next.sx;
    r.sy = sy * next.sy;
    r.fx = fx * next.fx;
    r.fy = fy * next.fy;
    SinCos const b = single_precision_sin_cos(next.angle);
    r.tx = b.c * next.sx * next.fx * tx - b.s * next.sy * next.fy * ty + next.tx;
    r.ty = b.s * next.sx * next.fx * tx + b.c * next.sy * next.fy * ty + next.ty;
    return r;
}

void AffineTransformParams::ComposeInPlace(AffineTransformParams const& next)
{
    *this = Compose(next);
}

void AffineTransformParams::SetAngleAroundPoint(double newAngle, double px, double py)
{
    AffineTransformParams const before = *this;
    angle = newAngle;
    keep_pivot(before, *this, px, py);
}

void AffineTransformParams::ClearAngleAroundPoint(double px, double py)
{
    // t' = t + L p - S p, with S the scale and flip alone.
    SinCos const a = single_precision_sin_cos(angle);
    double const ax = sx * fx * px;
    double const ay = sy * fy * py;
    tx += (a.c * ax - a.s * ay) - ax;
    ty += (a.s * ax + a.c * ay) - ay;
    angle = 0;
}

void AffineTransformParams::FlipAroundPoint(int mask, double px, double py)
{
    AffineTransformParams const before = *this;
    if (mask & 1)
        fx = -fx;
    if (mask & 2)
        fy = -fy;
    keep_pivot(before, *this, px, py);
}

void AffineTransformParams::SetScaleAroundPoint(double newSx, double newSy, double px, double py)
{
    AffineTransformParams const before = *this;
    sx = std::abs(newSx);
    sy = std::abs(newSy);
    keep_pivot(before, *this, px, py);
}

void AffineTransformParams::SetUniformScale(double s)
{
    sx = sy = std::abs(s);
}

void AffineTransformParams::CentreContent(double viewW, double viewH, double contentW, double contentH)
{
    QPointF const q = GetQTransform(AffineTransformPart::TRANSLATION).map(QPointF(contentW, contentH));
    tx = (viewW - q.x()) * 0.5;
    ty = (viewH - q.y()) * 0.5;
}

void AffineTransformParams::FitContent(double viewW, double viewH, double contentW, double contentH,
                                       double marginXPercent, double marginYPercent)
{
    angle = 0;
    double const mx = marginXPercent * 0.01;
    double const my = marginYPercent * 0.01;
    double const availW = (1 - mx) * viewW;
    double const availH = (1 - my) * viewH;
    double const byHeight = availH / contentH;
    double const byWidth = availW / contentW;
    double const s = byHeight < byWidth ? byHeight : byWidth;
    sx = sy = s;
    tx = (availW - contentW * fx * s) * 0.5 + mx * viewW * 0.5;
    ty = (availH - contentH * fy * s) * 0.5 + my * viewH * 0.5;
}

void AffineTransformParams::SetFromLines(QLineF const& start, QLineF const& current, double baseSx, double baseSy,
                                         double baseAngle, double snapDegrees, double minScale, double maxScale)
{
    if (start.isNull() || current.isNull())
        return;

    double const total = baseAngle - start.angleTo(current);
    double const q = total * (1.0 / 90.0);
    double const lower = 90 * std::floor(q);
    double const upper = 90 * std::ceil(q);
    double const candidate = std::abs(upper - total) <= std::abs(total - lower) ? upper : lower;
    angle = (std::abs(candidate - total) < snapDegrees ? candidate : total) - baseAngle;

    if (minScale > maxScale)
        std::swap(minScale, maxScale);
    double const ratio = current.length() / start.length();
    auto clamp = [&](double v) {
        if (!(v >= minScale))
            return minScale;
        return v > maxScale ? maxScale : v;
    };
    sx = clamp(std::abs(baseSx * ratio)) / baseSx;
    sy = clamp(std::abs(baseSy * ratio)) / baseSy;

    QPointF const c1 = start.center();
    QPointF const c2 = current.center();
    QTransform t;
    t.translate(c2.x(), c2.y());
    t.rotate(angle);
    t.scale(sx * fx, sy * fy);
    t.translate(-c1.x(), -c1.y());
    tx = t.dx();
    ty = t.dy();
}

std::ostream& operator<<(std::ostream& os, AffineTransformParams const& p)
{
    return os << '0' << ' ' << p.angle << ' ' << p.sx << ' ' << p.sy << ' ' << p.fx << ' ' << p.fy << ' ' << p.tx
              << ' ' << p.ty;
}

std::istream& operator>>(std::istream& is, AffineTransformParams& p)
{
    char tag;
    AffineTransformParams r;
    if (is >> tag >> r.angle >> r.sx >> r.sy >> r.fx >> r.fy >> r.tx >> r.ty)
        p = r;
    return is;
}

int AffineTransformMapper::KindOf(AffineTransformParams const& p)
{
    // Written so that a NaN compares false everywhere.
    int kind = 0;
    if (p.tx < 0 || p.tx > 0 || p.ty < 0 || p.ty > 0)
        kind |= AffineTransformPart::TRANSLATION;
    if (p.angle < 0 || p.angle > 0)
        kind |= AffineTransformPart::ROTATION;
    if (p.sx < 1 || p.sx > 1 || p.sy < 1 || p.sy > 1)
        kind |= AffineTransformPart::SCALE;
    if (p.fx < 0 || p.fy < 0)
        kind |= AffineTransformPart::FLIP;
    return kind;
}

namespace {

AffineTransformMapper from_matrix(QTransform const& t)
{
    AffineTransformMapper m;
    m.m11 = t.m11();
    m.m12 = t.m12();
    m.m21 = t.m21();
    m.m22 = t.m22();
    m.dx = t.dx();
    m.dy = t.dy();
    return m;
}

} // namespace

AffineTransformMapper AffineTransformMapper::Forward(AffineTransformParams const& p)
{
    AffineTransformMapper m = from_matrix(p.GetQTransform(0));
    m.angle = p.angle;
    m.sx = p.sx;
    m.sy = p.sy;
    m.fx = p.fx;
    m.fy = p.fy;
    m.kind = KindOf(p);
    return m;
}

AffineTransformMapper AffineTransformMapper::Inverse(AffineTransformParams const& p)
{
    AffineTransformMapper m = from_matrix(p.GetInvertedQTransform(0));
    m.angle = -p.angle;
    m.sx = 1 / p.sx;
    m.sy = 1 / p.sy;
    m.fx = p.fx;
    m.fy = p.fy;
    m.kind = KindOf(p);
    return m;
}

std::vector<float> GetZoomSteps()
{
    return {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f, 0.12f, 0.14f, 0.16f, 0.18f,
            0.2f,  0.25f, 0.3f,  0.35f, 0.4f,  0.45f, 0.5f,  0.6f,  0.7f,  0.8f,  0.9f, 1.f,   1.25f, 1.5f,
            1.75f, 2.f,   2.5f,  3.f,   3.5f,  4.f,   5.f,   6.f,   7.f,   8.f,   9.f,  10.f,  12.5f, 15.f,
            17.5f, 20.f,  25.f,  30.f,  35.f,  40.f,  50.f,  60.f,  70.f,  80.f,  90.f, 100.f};
}
