#include <gtest/gtest.h>

#include <QLineF>

#include <cmath>
#include <limits>
#include <sstream>

#include "common/painter/editors/affine_transform.h"

namespace {

AffineTransformParams params(double angle, double sx, double sy, double fx, double fy, double tx, double ty)
{
    AffineTransformParams p;
    p.angle = angle;
    p.sx = sx;
    p.sy = sy;
    p.fx = fx;
    p.fy = fy;
    p.tx = tx;
    p.ty = ty;
    return p;
}

void expect_same(AffineTransformParams const& a, AffineTransformParams const& b)
{
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.sx, b.sx);
    EXPECT_EQ(a.sy, b.sy);
    EXPECT_EQ(a.fx, b.fx);
    EXPECT_EQ(a.fy, b.fy);
    EXPECT_EQ(a.tx, b.tx);
    EXPECT_EQ(a.ty, b.ty);
}

// The image of (x, y) by the data model's formula, in double precision.
QPointF by_formula(AffineTransformParams const& p, double x, double y)
{
    double const a = p.angle * M_PI / 180;
    return QPointF(std::cos(a) * p.sx * p.fx * x - std::sin(a) * p.sy * p.fy * y + p.tx,
                   std::sin(a) * p.sx * p.fx * x + std::cos(a) * p.sy * p.fy * y + p.ty);
}

QPointF by_mapper(AffineTransformMapper const& m, double x, double y)
{
    return QPointF(m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy);
}

bool is_identity(QTransform const& t)
{
    return t.m11() == 1 && t.m12() == 0 && t.m21() == 0 && t.m22() == 1 && t.dx() == 0 && t.dy() == 0;
}

} // namespace

TEST(AffineTransformParams, QTransformFollowsTheFormulaAndLeavesMaskedPartsOut)
{
    AffineTransformParams const p = params(30, 2, 3, -1, 1, 5, -7);
    QPointF const mapped = p.GetQTransform(0).map(QPointF(4, -2));
    QPointF const expected = by_formula(p, 4, -2);
    EXPECT_NEAR(mapped.x(), expected.x(), 1e-12);
    EXPECT_NEAR(mapped.y(), expected.y(), 1e-12);

    EXPECT_TRUE(is_identity(AffineTransformParams().GetQTransform(0)));
    EXPECT_TRUE(is_identity(p.GetQTransform(15)));

    struct Row
    {
        int mask;
        double m11, m22; // of a set without rotation
    };
    AffineTransformParams const flipped = params(0, 2, 3, -1, 1, 0, 0);
    for (Row const& r : {Row{AffineTransformPart::FLIP, 2, 3}, Row{AffineTransformPart::SCALE, -1, 1},
                         Row{AffineTransformPart::SCALE | AffineTransformPart::FLIP, 1, 1}, Row{0, -2, 3}}) {
        QTransform const t = flipped.GetQTransform(r.mask);
        EXPECT_EQ(t.m11(), r.m11) << r.mask;
        EXPECT_EQ(t.m22(), r.m22) << r.mask;
    }

    QTransform const noMove = p.GetQTransform(AffineTransformPart::TRANSLATION);
    EXPECT_EQ(noMove.dx(), 0);
    EXPECT_EQ(noMove.dy(), 0);
    QTransform const inverse = p.GetInvertedQTransform(0);
    QPointF const back = inverse.map(mapped);
    EXPECT_NEAR(back.x(), 4, 1e-12);
    EXPECT_NEAR(back.y(), -2, 1e-12);
}

TEST(AffineTransformParams, InvertingASingularTransformGivesTheIdentity)
{
    EXPECT_TRUE(is_identity(params(0, 0, 1, 1, 1, 3, 4).GetInvertedQTransform(0)));
}

TEST(AffineTransformParams, ComposeWithTheIdentityIsExactOnEitherSide)
{
    AffineTransformParams const p = params(37.5, 1.25, 0.75, -1, 1, 12.125, -3.5);
    expect_same(AffineTransformParams().Compose(p), p);
    expect_same(p.Compose(AffineTransformParams()), p);
}

TEST(AffineTransformParams, ComposeAddsAnglesAndMultipliesFactorsRatherThanTheExactProduct)
{
    AffineTransformParams const r = params(90, 1, 1, 1, 1, 0, 0).Compose(params(0, 2, 1, 1, 1, 0, 0));
    EXPECT_EQ(r.angle, 90);
    EXPECT_EQ(r.sx, 2);
    EXPECT_EQ(r.sy, 1);

    // The translation goes through next's linear part with the angle's
    // sine and cosine taken in single precision.
    AffineTransformParams const a = params(10, 2, 2, 1, -1, 3, 4);
    AffineTransformParams const b = params(30, 1.5, 1.5, -1, -1, -2, 5);
    AffineTransformParams c = a;
    c.ComposeInPlace(b);
    float const rad = float(30 * double(float(M_PI / 180)));
    double const cs = double(std::cos(rad));
    double const sn = double(std::sin(rad));
    EXPECT_EQ(c.angle, 40);
    EXPECT_EQ(c.fx, -1);
    EXPECT_EQ(c.fy, 1);
    EXPECT_NEAR(c.tx, cs * 1.5 * -1 * 3 - sn * 1.5 * -1 * 4 - 2, 1e-6);
    EXPECT_NEAR(c.ty, sn * 1.5 * -1 * 3 + cs * 1.5 * -1 * 4 + 5, 1e-6);
    // Equal axis factors in next make it the exact product.
    QPointF const chained = b.GetQTransform(0).map(a.GetQTransform(0).map(QPointF(7, -1)));
    QPointF const composed = by_formula(c, 7, -1);
    EXPECT_NEAR(chained.x(), composed.x(), 1e-5);
    EXPECT_NEAR(chained.y(), composed.y(), 1e-5);
}

TEST(AffineTransformParams, PivotEditsKeepThePivotInPlace)
{
    struct Row
    {
        char const* edit;
        void (*apply)(AffineTransformParams&, double, double);
    };
    Row const rows[] = {
        {"angle", [](AffineTransformParams& p, double x, double y) { p.SetAngleAroundPoint(-75, x, y); }},
        {"clear angle", [](AffineTransformParams& p, double x, double y) { p.ClearAngleAroundPoint(x, y); }},
        {"flip x", [](AffineTransformParams& p, double x, double y) { p.FlipAroundPoint(1, x, y); }},
        {"flip both", [](AffineTransformParams& p, double x, double y) { p.FlipAroundPoint(3, x, y); }},
        {"scale", [](AffineTransformParams& p, double x, double y) { p.SetScaleAroundPoint(-0.5, 4, x, y); }},
    };
    AffineTransformParams const start = params(25, 1.5, 0.5, 1, -1, 40, -12);
    for (Row const& r : rows) {
        AffineTransformParams p = start;
        QPointF const before = by_formula(p, 123.5, -45.25);
        QPointF const other = by_formula(p, 0, 0);
        r.apply(p, 123.5, -45.25);
        QPointF const after = by_formula(p, 123.5, -45.25);
        EXPECT_NEAR(after.x(), before.x(), 1e-4) << r.edit;
        EXPECT_NEAR(after.y(), before.y(), 1e-4) << r.edit;
        QPointF const otherAfter = by_formula(p, 0, 0);
        EXPECT_GT(std::hypot(otherAfter.x() - other.x(), otherAfter.y() - other.y()), 1) << r.edit;
    }

    AffineTransformParams p = start;
    p.FlipAroundPoint(2, 0, 0);
    EXPECT_EQ(p.fx, 1);
    EXPECT_EQ(p.fy, 1);
    p.SetScaleAroundPoint(-0.5, 4, 0, 0);
    EXPECT_EQ(p.sx, 0.5);
    EXPECT_EQ(p.sy, 4);
    p.ClearAngleAroundPoint(1, 1);
    EXPECT_EQ(p.angle, 0);
}

TEST(AffineTransformParams, UniformScaleTakesTheAbsoluteValueOnly)
{
    AffineTransformParams p = params(10, 2, 3, -1, 1, 4, 5);
    p.SetUniformScale(-2.5);
    expect_same(p, params(10, 2.5, 2.5, -1, 1, 4, 5));
}

TEST(AffineTransformParams, CentreAndFitPlaceTheContentInTheView)
{
    AffineTransformParams fit = params(33, 7, 7, 1, 1, 9, 9);
    fit.FitContent(1000, 800, 2000, 1000, 4, 4);
    EXPECT_EQ(fit.angle, 0);
    EXPECT_DOUBLE_EQ(fit.sx, 0.48);
    EXPECT_DOUBLE_EQ(fit.sy, 0.48);
    EXPECT_DOUBLE_EQ(fit.tx, 20);
    EXPECT_DOUBLE_EQ(fit.ty, 160);

    AffineTransformParams flipped;
    flipped.fx = -1;
    flipped.FitContent(1000, 800, 2000, 1000, 4, 4);
    EXPECT_DOUBLE_EQ(flipped.tx, 980);
    EXPECT_DOUBLE_EQ(flipped.ty, 160);

    AffineTransformParams centred = params(90, 2, 2, 1, 1, 0, 0);
    centred.CentreContent(800, 600, 100, 50);
    QPointF const middle = by_formula(centred, 50, 25);
    EXPECT_NEAR(middle.x(), 400, 1e-9);
    EXPECT_NEAR(middle.y(), 300, 1e-9);
    EXPECT_EQ(centred.angle, 90);
    EXPECT_EQ(centred.sx, 2);
}

TEST(AffineTransformParams, LinesGestureSnapsTheAngleAndLimitsTheScale)
{
    QLineF const line(10, 10, 110, 10);

    AffineTransformParams same = params(5, 3, 3, 1, 1, 8, 8);
    same.SetFromLines(line, line, 1, 1, 0, 3, 0.01, 20);
    expect_same(same, params(0, 1, 1, 1, 1, 0, 0));

    AffineTransformParams snapped;
    snapped.SetFromLines(line, line, 1, 1, 88, 3, 0.01, 20);
    EXPECT_DOUBLE_EQ(snapped.angle, 2);

    AffineTransformParams free;
    free.SetFromLines(line, line, 1, 1, 80, 3, 0.01, 20);
    EXPECT_DOUBLE_EQ(free.angle, 0);

    // The current line twice as long and turned: the start midpoint lands on
    // the current midpoint and the combined scale is clamped.
    QLineF const longer(0, 0, 0, 400);
    AffineTransformParams grown;
    grown.SetFromLines(line, longer, 2, 2, 0, 3, 0.01, 5);
    EXPECT_DOUBLE_EQ(grown.sx, 2.5);
    EXPECT_DOUBLE_EQ(grown.sy, 2.5);
    QTransform t;
    t.translate(grown.tx, grown.ty);
    t.rotate(grown.angle);
    t.scale(grown.sx, grown.sy);
    QPointF const mid = t.map(line.center());
    EXPECT_NEAR(mid.x(), longer.center().x(), 1e-9);
    EXPECT_NEAR(mid.y(), longer.center().y(), 1e-9);

    AffineTransformParams swapped;
    swapped.SetFromLines(line, longer, 2, 2, 0, 3, 5, 0.01);
    EXPECT_DOUBLE_EQ(swapped.sx, 2.5);

    AffineTransformParams untouched = params(5, 3, 3, 1, 1, 8, 8);
    untouched.SetFromLines(QLineF(4, 4, 4, 4), longer, 1, 1, 0, 3, 0.01, 20);
    expect_same(untouched, params(5, 3, 3, 1, 1, 8, 8));
    untouched.SetFromLines(line, QLineF(), 1, 1, 0, 3, 0.01, 20);
    expect_same(untouched, params(5, 3, 3, 1, 1, 8, 8));
}

TEST(AffineTransformParams, TextFormRoundTrips)
{
    std::ostringstream os;
    os << AffineTransformParams();
    EXPECT_EQ(os.str(), "0 0 1 1 1 1 0 0");

    AffineTransformParams const p = params(12.5, 0.25, 4, -1, 1, -300, 17.75);
    std::stringstream ss;
    ss << p;
    AffineTransformParams back;
    ss >> back;
    EXPECT_FALSE(ss.fail());
    expect_same(back, p);

    std::istringstream bad("0 1 2 three");
    AffineTransformParams kept = p;
    bad >> kept;
    EXPECT_TRUE(bad.fail());
    expect_same(kept, p);
}

TEST(AffineTransformMapper, DefaultIsTheIdentity)
{
    AffineTransformMapper const m;
    QPointF const q = by_mapper(m, 3.5, -2);
    EXPECT_EQ(q, QPointF(3.5, -2));
    EXPECT_EQ(m.angle, 0);
    EXPECT_EQ(m.sx, 1);
    EXPECT_EQ(m.sy, 1);
    EXPECT_EQ(m.fx, 1);
    EXPECT_EQ(m.fy, 1);
    EXPECT_EQ(m.kind, 0);
}

TEST(AffineTransformMapper, ForwardAndInverseFormsMapBothWays)
{
    AffineTransformParams const p = params(30, 2, 1, 1, 1, 10, 0);
    AffineTransformMapper const fwd = AffineTransformMapper::Forward(p);
    AffineTransformMapper const inv = AffineTransformMapper::Inverse(p);
    EXPECT_EQ(inv.angle, -30);
    EXPECT_EQ(inv.sx, 0.5);
    EXPECT_EQ(inv.sy, 1);
    EXPECT_EQ(fwd.angle, 30);
    EXPECT_EQ(fwd.sx, 2);
    EXPECT_EQ(inv.kind, fwd.kind);
    EXPECT_EQ(fwd.kind, AffineTransformPart::TRANSLATION | AffineTransformPart::ROTATION | AffineTransformPart::SCALE);

    QPointF const there = by_mapper(fwd, 5, 6);
    QPointF const expected = by_formula(p, 5, 6);
    EXPECT_NEAR(there.x(), expected.x(), 1e-12);
    EXPECT_NEAR(there.y(), expected.y(), 1e-12);
    QPointF const back = by_mapper(inv, there.x(), there.y());
    EXPECT_NEAR(back.x(), 5, 1e-12);
    EXPECT_NEAR(back.y(), 6, 1e-12);

    AffineTransformParams const flipped = params(0, 1, 1, -1, 1, 0, 0);
    AffineTransformMapper const flipInv = AffineTransformMapper::Inverse(flipped);
    EXPECT_EQ(flipInv.fx, -1);
    EXPECT_EQ(flipInv.kind, AffineTransformPart::FLIP);
}

TEST(AffineTransformMapper, KindComparesExactlyAndIgnoresNaN)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        AffineTransformParams p;
        int kind;
    };
    Row const rows[] = {
        {params(0, 1, 1, 1, 1, 0, 0), 0},
        {params(0, 1, 1, 1, 1, 0, 1e-300), AffineTransformPart::TRANSLATION},
        {params(-1e-9, 1, 1, 1, 1, 0, 0), AffineTransformPart::ROTATION},
        {params(0, 1, 1 + 1e-15, 1, 1, 0, 0), AffineTransformPart::SCALE},
        {params(0, 1, 1, 1, -1, 0, 0), AffineTransformPart::FLIP},
        {params(nan, nan, nan, nan, nan, nan, nan), 0},
    };
    for (Row const& r : rows)
        EXPECT_EQ(AffineTransformMapper::Forward(r.p).kind, r.kind) << r.p;
}

TEST(AffineTransform, ZoomStepsAscendFromOneHundredthToOneHundred)
{
    std::vector<float> const steps = GetZoomSteps();
    ASSERT_EQ(steps.size(), 54u);
    EXPECT_EQ(steps.front(), 0.01f);
    EXPECT_EQ(steps[25], 1.f);
    EXPECT_EQ(steps.back(), 100.f);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i - 1], steps[i]);
}
