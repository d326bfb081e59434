#include "common/painter/editors/snap_handler.h"

#include "common/core/dpi_manager.h"
#include "common/painter/editors/editor_view_access.h"
#include "parameters/parameter_coord.h"

#include <QColor>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <limits>

Coord2d<float> SnappedParamCoord2dF::GetValue()
{
    return mpParameter->mValue;
}

void SnappedParamCoord2dF::SetValue(Coord2d<float> const& value)
{
    mpParameter->mValue = value;
    mpParameter->OnChange();
}

std::vector<float> canvas_edge_lines(Viewport* viewport, bool xAxis)
{
    EditorViewState const v = read_editor_view(viewport);
    float const W = float(xAxis ? v.canvasWidth : v.canvasHeight), b = float(v.canvasBorder), f = v.sampleFactor;
    return {0.0f, b * f, (W - b) * f, W * f};
}

SnapHandlerInterface::SnapHandlerInterface(Viewport* viewport, float snapDistance)
    : mpViewport(viewport)
    , mSnapDistance(snapDistance)
{
}

void SnapHandlerInterface::ClearGuides()
{
    mHasGuideX = false;
    mHasGuideY = false;
}

float SnapHandlerInterface::GetThreshold() const
{
    float const zoom = float(read_editor_view(mpViewport).forward.sx);
    return float(DpiManager::GetInstance().GetScaledPixels(int(mSnapDistance))) / zoom;
}

SnapHandlerInterface::NearestLine SnapHandlerInterface::FindNearestLine(std::vector<float> const& coords,
                                                                        std::vector<float> const& lines,
                                                                        float threshold)
{
    NearestLine r;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < coords.size(); ++i) {
        for (std::size_t j = 0; j < lines.size(); ++j) {
            float const d = lines[j] - coords[i];
            if (std::abs(best) > std::abs(d) && std::abs(d) < threshold) {
                best = d;
                r.found = true;
                r.correction = d;
                r.coordIndex = int(i);
                r.lineIndex = int(j);
            }
        }
    }
    return r;
}

float SnapHandlerInterface::SnapAxis(SnappedObjects const& objects, float moveComponent, bool xAxis, float threshold)
{
    std::vector<float> coords;
    coords.reserve(objects.size());
    for (auto const& object : objects) {
        Coord2d<float> const v = object->GetValue();
        coords.push_back((xAxis ? v.x : v.y) + moveComponent);
    }
    EditorGridSnap grid;
    if (mSnapToGrid)
        grid = snap_to_editor_grid(mpViewport, xAxis, coords);
    std::vector<float> const lines = xAxis ? GetLinesX() : GetLinesY();
    NearestLine const line = FindNearestLine(coords, lines, threshold);

    bool& hasGuide = xAxis ? mHasGuideX : mHasGuideY;
    float& guide = xAxis ? mGuideX : mGuideY;
    if (line.found && (!grid.found || std::abs(line.correction) < std::abs(grid.correction))) {
        hasGuide = true;
        guide = lines[std::size_t(line.lineIndex)];
        return line.correction;
    }
    if (grid.found) {
        hasGuide = true;
        guide = grid.line;
        return grid.correction;
    }
    hasGuide = false;
    return 0;
}

Coord2d<float> SnapHandlerInterface::Snap(SnappedObjects const& objects, Coord2d<float> move, bool xAxis, bool yAxis)
{
    float const t = GetThreshold();
    mOffsetX = xAxis ? SnapAxis(objects, move.x, true, t) : 0.0f;
    mOffsetY = yAxis ? SnapAxis(objects, move.y, false, t) : 0.0f;
    return Coord2d<float>(mOffsetX, mOffsetY);
}

Coord2d<float> SnapHandlerInterface::SnapDelta(Coord2d<float> move, bool xAxis, bool yAxis)
{
    if (!mEnabled)
        return move;
    Coord2d<float> const c = Snap(GetSnappedObjects(), move, xAxis, yAxis);
    return Coord2d<float>(move.x + c.x, move.y + c.y);
}

void SnapHandlerInterface::SnapObjects(bool xAxis, bool yAxis)
{
    if (!mEnabled)
        return;
    SnappedObjects const objects = GetSnappedObjects();
    Snap(objects, Coord2d<float>(0, 0), xAxis, yAxis);
    for (auto const& object : objects) {
        Coord2d<float> const v = object->GetValue();
        object->SetValue(Coord2d<float>(v.x + mOffsetX, v.y + mOffsetY));
    }
}

Coord2d<float> SnapHandlerInterface::SnapDeltaX(Coord2d<float> move)
{
    return SnapDelta(move, true, false);
}

Coord2d<float> SnapHandlerInterface::SnapDeltaY(Coord2d<float> move)
{
    return SnapDelta(move, false, true);
}

Coord2d<float> SnapHandlerInterface::SnapDeltaXY(Coord2d<float> move)
{
    return SnapDelta(move, true, true);
}

void SnapHandlerInterface::SnapObjectsX()
{
    SnapObjects(true, false);
}

void SnapHandlerInterface::SnapObjectsY()
{
    SnapObjects(false, true);
}

void SnapHandlerInterface::SnapObjectsXY()
{
    SnapObjects(true, true);
}

void SnapHandlerInterface::DrawGuides(QPainter& painter)
{
    if (!mEnabled || (!mHasGuideX && !mHasGuideY))
        return;
    EditorViewState const view = read_editor_view(mpViewport);
    AffineTransformMapper const& m = view.forward;
    auto map = [&m](double x, double y) { return QPointF(m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy); };
    double const w = view.viewWidth, h = view.viewHeight;

    painter.save();
    QColor colour("#bbbbbb");
    colour.setAlpha(128);
    QPen pen(colour);
    pen.setWidth(std::max(1, DpiManager::GetInstance().GetScaledPixels(1)));
    painter.setPen(pen);

    if (mHasGuideX) {
        QPointF const a = map(mGuideX, 0), b = map(mGuideX, 100);
        if (a.y() != b.y()) {
            if (h > 0) {
                auto xAt = [&](double y) { return a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()); };
                painter.drawLine(QPointF(xAt(0), 0), QPointF(xAt(h), h));
            }
        } else if (w > 0) {
            painter.drawLine(QPointF(0, a.y()), QPointF(w, a.y()));
        }
    }
    if (mHasGuideY) {
        QPointF const a = map(0, mGuideY), b = map(100, mGuideY);
        if (a.x() != b.x()) {
            if (w > 0) {
                auto yAt = [&](double x) { return a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()); };
                painter.drawLine(QPointF(0, yAt(0)), QPointF(w, yAt(w)));
            }
        } else if (h > 0) {
            painter.drawLine(QPointF(a.x(), 0), QPointF(a.x(), h));
        }
    }
    painter.restore();
}
