#include <QColor>
#include <QDir>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "common/painter/editors/affine_transform.h"
#include "debug/dbg.h"
#include "debug/debug_channel_image.h"
#include "fluid/fluid_engine.h"

namespace {

// The row chosen at the canvas's left edge, kept while the pointer is
// further right; shared by every engine, as the pointer is.
std::atomic<int> sOverlayRememberedRow{0};

QPointF map_overlay_point(AffineTransformMapper const& t, double x, double y)
{
    return QPointF(t.m11 * x + t.m21 * y + t.dx, t.m12 * x + t.m22 * y + t.dy);
}

} // namespace

bool FluidEngine::IsDumpPrefixValid(QString const& prefix)
{
    if (prefix.contains(QLatin1String("..")))
        return false;
    return std::all_of(prefix.begin(), prefix.end(), [](QChar c) {
        ushort const u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-'
               || u == '.';
    });
}

QString FluidEngine::DumpFilePath(QString const& folder, QString const& time, QString const& prefix,
                                  QString const& name)
{
    QString const sub = QString("%1/%2").arg(folder, name);
    QDir().mkpath(sub);
    QString const prefixPart = prefix.isEmpty() ? QString() : prefix + "_";
    return QString("%1/%2_%3%4.bmp").arg(sub, time, prefixPart, name);
}

bool FluidEngine::DumpLayers(QString folder, QString prefix)
{
    if (folder.isEmpty() || !IsDumpPrefixValid(prefix))
        return false;
    // One time text for the whole dump, so that its files sort together.
    QString const time = Dbg::GetElapsedTimeString();
    std::vector<float> values(std::size_t(std::max(0, mStride * mRows)));
    for (int t = FluidEngine_LayerType::LayerU; t <= FluidEngine_LayerType::LayerChangeMap; ++t) {
        auto const type = FluidEngine_LayerType::Enum(t);
        FluidPlaneView const plane = Layer_GetView(type, 0);
        if (!plane.IsValid() || values.empty())
            continue;
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = plane.GetAsFloat(int(k));
        QString const name = QString::fromStdString(Layer_GetName(type));
        save_debug_channel_image(values.data(), mStride, mRows, DumpFilePath(folder, time, prefix, name));
    }
    return true;
}

void FluidEngine::PublishOverlaySnapshot()
{
    int const requested = mOverlaySnapshot->Requested();
    if (requested < 0)
        return;
    FluidOverlaySnapshot::Row row;
    int r = std::min(requested, mHeight);
    row.row = r <= 0 ? 0 : r;
    row.stride = mStride;
    row.borderLeft = mBorderLeft;
    row.borderTop = mBorderTop;
    using LT = FluidEngine_LayerType;
    static LT::Enum const kPlanes[FluidOverlaySnapshot::ValueCount] = {
        LT::LayerDensR, LT::LayerDensG, LT::LayerDensB, LT::LayerDensA, LT::LayerMidR,
        LT::LayerMidG,  LT::LayerMidB,  LT::LayerMidA,  LT::LayerMass,  LT::LayerFlow};
    bool const inside = row.row < mRows;
    for (int v = 0; v < FluidOverlaySnapshot::ValueCount; ++v) {
        std::vector<float>& out = row.values[std::size_t(v)];
        out.assign(std::size_t(std::max(0, mStride)), 0.0f);
        FluidPlaneView const plane = Layer_GetView(kPlanes[v], 0);
        if (!plane.IsValid() || !inside)
            continue;
        for (int x = 0; x < mStride; ++x)
            out[std::size_t(x)] = plane.GetAsFloat(row.row * mStride + x);
    }
    mOverlaySnapshot->Publish(std::move(row));
}

void FluidEngine::SetOverlaySnapshot(std::shared_ptr<FluidOverlaySnapshot> snapshot)
{
    if (snapshot)
        mOverlaySnapshot = std::move(snapshot);
}

void FluidEngine::DrawDebugOverlay(QPainter* painter, AffineTransformMapper const& viewToCanvas,
                                   AffineTransformMapper const& canvasToView, QPointF const& pointer, int mode)
{
    draw_fluid_debug_overlay(painter, *mOverlaySnapshot, viewToCanvas, canvasToView, pointer, mode);
}

void draw_fluid_debug_overlay(QPainter* painter, FluidOverlaySnapshot& snapshot,
                              AffineTransformMapper const& viewToCanvas, AffineTransformMapper const& canvasToView,
                              QPointF const& pointer, int mode)
{
    if (mode == 0) {
        snapshot.Request(-1);
        return;
    }
    QPointF const c = map_overlay_point(viewToCanvas, pointer.x(), pointer.y());
    if (c.x() <= 29)
        sOverlayRememberedRow.store(int(c.y()));
    snapshot.Request(std::max(0, sOverlayRememberedRow.load()));

    FluidOverlaySnapshot::Row const snap = snapshot.Get();
    if (!painter || snap.IsEmpty())
        return;
    using S = FluidOverlaySnapshot;
    auto value = [&](S::Value v, int x) { return snap.values[std::size_t(v)][std::size_t(x)]; };
    double const y0 = snap.row - snap.borderTop;
    // A segment from the cell up (negative length: down) by whole cells.
    auto segment = [&](QColor const& colour, int x, float length) {
        int const cells = int(length);
        if (cells == 0)
            return;
        double const cx = x - snap.borderLeft;
        painter->setPen(QPen(colour));
        painter->drawLine(map_overlay_point(canvasToView, cx, y0), map_overlay_point(canvasToView, cx, y0 - cells));
    };
    auto grey = [](int g) { return QColor(g, g, g, 100); };

    painter->save();
    for (int x = 0; x < snap.stride; ++x) {
        switch (mode) {
        case 1:
            segment(grey(50), x, (value(S::DensR, x) + value(S::DensG, x) + value(S::DensB, x)) * 0.25f);
            segment(grey(1), x, -(value(S::MidR, x) + value(S::MidG, x) + value(S::MidB, x)) * 0.25f);
            break;
        case 2:
            segment(grey(50), x, value(S::DensA, x) * 0.05f);
            segment(grey(1), x, -value(S::MidA, x) * 0.05f);
            break;
        case 3:
            segment(grey(50), x, value(S::Mass, x) * 15.0f);
            break;
        case 4:
            segment(grey(50), x, value(S::Flow, x) * 2.0f);
            break;
        case 5:
            switch (x % 4) {
            case 0:
                segment(QColor(250, 0, 0, 100), x, value(S::DensR, x));
                segment(QColor(250, 0, 0, 100), x, -value(S::MidR, x));
                break;
            case 1:
                segment(QColor(0, 250, 0, 100), x, value(S::DensG, x));
                segment(QColor(0, 250, 0, 100), x, -value(S::MidG, x));
                break;
            case 2:
                segment(QColor(0, 0, 250, 100), x, value(S::DensB, x));
                segment(QColor(0, 0, 250, 100), x, -value(S::MidB, x));
                break;
            default:
                segment(grey(100), x, value(S::DensA, x) * 0.05f);
                segment(grey(100), x, -value(S::MidA, x) * 0.05f);
                break;
            }
            break;
        default:
            break;
        }
    }
    painter->restore();
}
