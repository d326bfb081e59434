// The field editor's overlay drawing and cursor.

#include "common/painter/corona/corona_field_editor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

#include "common/core/dpi_manager.h"
#include "common/painter/corona/corona_field_snap_handlers.h"
#include "common/painter/corona/corona_marker_resources.h"
#include "common/painter/corona/curve_editor.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/parameter_number.h"

namespace {

namespace OverlayIds = CoronaFieldsParameterIds;
namespace OverlayMode = CoronaFieldEditor_SelectionMode;
namespace OverlayState = CoronaFieldEditor_EditState;

// Marker images by handle (centre, length, z, mass) and state.
char const* const kMarkerPaths[4][3] = {
    {":/cursors/snap_17.png", ":/cursors/snap_17_blue.png", ":/cursors/snap_17_red.png"},
    {":/cursors/snap_13_c.png", ":/cursors/snap_13_blue_c.png", ":/cursors/snap_13_red_c.png"},
    {":/cursors/snap_13_b.png", ":/cursors/snap_13_blue_b.png", ":/cursors/snap_13_red_b.png"},
    {":/cursors/snap_13_a.png", ":/cursors/snap_13_blue_a.png", ":/cursors/snap_13_red_a.png"},
};

QColor const kUnselected(170, 170, 170);
QColor const kSelected(100, 160, 240);
QColor const kCurrent(255, 200, 60);

int scaled(int pixels)
{
    return DpiManager::GetInstance().GetScaledPixels(pixels, 72);
}

} // namespace

void CoronaFieldEditor::LoadMarkerImages()
{
    init_corona_marker_resources();
    for (int handle = 0; handle < 4; ++handle)
        for (int state = 0; state < 3; ++state) {
            QImage image(QString::fromLatin1(kMarkerPaths[handle][state]));
            // Built into the program: missing only when the build lost it.
            Q_ASSERT_X(!image.isNull(), "CoronaFieldEditor", kMarkerPaths[handle][state]);
            mMarkerImages[std::size_t(handle)][std::size_t(state)] = image;
        }
}

CoronaFieldEditor::MarkerStyle CoronaFieldEditor::GetMarkerStyle(int position, int handle) const
{
    auto const image = [this, handle](int state) {
        return &mMarkerImages[std::size_t(handle)][std::size_t(state)];
    };
    bool const selected = IsFieldSelected(position);
    if (mpCurveEditor->IsCurveMode()) {
        if (handle != OverlayMode::CENTRE)
            return {nullptr, QColor(170, 170, 170, 80)};
        return {image(0), selected ? kSelected : QColor(170, 170, 170, 80)};
    }
    if (mEditingEnabled && selected) {
        bool const current
            = handle == mSelectionMode || (mSelectionMode == OverlayMode::SEVERAL && handle == OverlayMode::CENTRE);
        return current ? MarkerStyle{image(2), kCurrent} : MarkerStyle{image(1), kSelected};
    }
    return {image(0), kUnselected};
}

void CoronaFieldEditor::Draw(QPainter* painter)
{
    if (!mpCoronaFields || !painter)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    bool const curveMode = mpCurveEditor->IsCurveMode();
    if (mActive) {
        if (!curveMode)
            mpCurveEditor->Draw(painter);
        int const count = std::min(mpCoronaFields->mCount, CoronaFields::FIELD_COUNT);
        for (int i = 0; i < count; ++i)
            if (!IsFieldSelected(i))
                DrawMarker(painter, i);
        for (int i : mSelected)
            if (IsActivePosition(i))
                DrawMarker(painter, i);
        if (curveMode)
            mpCurveEditor->Draw(painter);
        mpFieldsSnapHandler->DrawGuides(*painter);
        if (mEditingEnabled && mpBoundingBoxEditor) {
            painter->setPen(QPen(QBrush(QColor("#c8c8c8")), scaled(1), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter->setBrush(Qt::NoBrush);
            mpBoundingBoxEditor->Draw(*painter);
        }
        DrawRect(painter);
    } else if (IsCropMode()) {
        DrawRect(painter);
    }
    painter->restore();
}

void CoronaFieldEditor::DrawRect(QPainter* painter) const
{
    if (!mpRect)
        return;
    QColor colour("#c8c8c8");
    colour.setAlpha(125);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(colour), scaled(1), IsCropMode() ? Qt::DashLine : Qt::SolidLine));
    Coord2d<int> const lo = GetCropRectMin(), hi = GetCropRectMax();
    painter->drawRect(QRect(QPoint(lo.x, lo.y), QPoint(hi.x, hi.y)));
}

void CoronaFieldEditor::DrawMarker(QPainter* painter, int i) const
{
    CoronaField& field = mpCoronaFields->FieldAt(i);
    auto const& parameters = *field.mpParameters;
    bool const curveMode = mpCurveEditor->IsCurveMode();
    float const zoom = mpViewport ? float(mpViewport->GetTransforms().forward.sx) : 1.0f;
    float const k = zoom * SampleFactor();
    float const M = parameters.GetFloat(OverlayIds::FIELD_MASS)->GetInputValue();
    float const Z = parameters.GetFloat(OverlayIds::FIELD_DIST_Z)->GetInputValue();
    float const L = parameters.GetFloat(OverlayIds::FIELD_DIST_LENGTH)->GetInputValue();
    Coord2d<float> const cv = FieldToView(HandlePoint(i, OverlayMode::CENTRE));
    QPointF const c(cv.x, cv.y);
    float m = M * k;
    m = m > 0 ? m - 0.5f : m < 0 ? m + 0.5f : 0.0f;
    QPointF const lengthEnd(c.x(), c.y() + L * k), zEnd(c.x(), c.y() - Z * k), massEnd(c.x() + m, c.y());
    MarkerStyle const styles[4] = {GetMarkerStyle(i, 0), GetMarkerStyle(i, 1), GetMarkerStyle(i, 2),
                                   GetMarkerStyle(i, 3)};
    bool const selected = IsFieldSelected(i);

    auto const line = [&](int handle, QPointF end) {
        painter->setPen(QPen(styles[handle].colour, scaled(1)));
        painter->drawLine(c, end);
    };
    auto const image = [&](int handle, QPointF at) {
        QImage const* const img = styles[handle].image;
        if (!img)
            return;
        double const w = scaled(img->width() / 4), h = scaled(img->height() / 4);
        painter->drawImage(QRectF(at.x() - w / 2, at.y() - h / 2, w, h), *img);
    };

    // 1. The ring: its radius shows the mass.
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(curveMode && selected ? QColor(170, 170, 170) : styles[0].colour, scaled(2)));
    double const r = std::abs(M * k);
    painter->drawEllipse(c, r, r);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // 2. to 5. The centre's image and the handle lines.
    image(0, c);
    if (!curveMode) {
        line(1, lengthEnd);
        line(2, zEnd);
    }
    line(3, massEnd);
    // 6. The current handle's line over the others.
    bool const single = mSelected.size() == 1 && GetFirstSelectedField() == i;
    int const current = mSelectionMode;
    bool const handleCurrent = single && current >= OverlayMode::LENGTH && current <= OverlayMode::MASS;
    QPointF const ends[4] = {c, lengthEnd, zEnd, massEnd};
    if (handleCurrent && (current == OverlayMode::MASS || !curveMode))
        line(current, ends[current]);
    // 7. The disc.
    painter->setPen(Qt::NoPen);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QColor disc = styles[0].colour;
    disc.setAlpha(125);
    painter->setBrush(disc);
    double const discRadius = scaled(25);
    painter->drawEllipse(c, discRadius, discRadius);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    // 8. and 9. The handles' images, the current one on top.
    image(0, c);
    if (!curveMode) {
        image(1, lengthEnd);
        image(2, zEnd);
        image(3, massEnd);
        if (handleCurrent)
            image(current, ends[current]);
    }
}

// The cursor.

int CoronaFieldEditor::FieldCursor(Mouse const& mouse) const
{
    if (PickAt(mouse).second != -1)
        return 11;
    if (mShiftHeld())
        return 3;
    return mpCurveEditor->GetCursorType(mouse);
}

int CoronaFieldEditor::BoxCursor(Mouse const& mouse) const
{
    int const type = mpBoundingBoxEditor->HitTest(12) >= 0 ? mpBoundingBoxEditor->GetCursorType() : 3;
    return type == 3 ? FieldCursor(mouse) : type;
}

int CoronaFieldEditor::GetCursorType(Mouse const& mouse)
{
    mMouse = mouse;
    if (!mEditingEnabled)
        return 3;
    int type;
    if (mpCurveEditor->IsCurveMode()) {
        type = IsCropMode() ? 29 : mpCurveEditor->GetCursorType(mouse);
    } else {
        switch (mEditState) {
        case OverlayState::CROP:
            type = 29;
            break;
        case OverlayState::DRAG:
        case OverlayState::CURVE:
            return mCursorType;
        case OverlayState::BOX:
            if (!mpBoundingBoxEditor)
                return mCursorType;
            type = BoxCursor(mouse);
            break;
        default:
            if (mpRect && IsCropRectValid())
                type = 3;
            else if (mpBoundingBoxEditor)
                type = BoxCursor(mouse);
            else
                type = FieldCursor(mouse);
            break;
        }
    }
    mCursorType = type;
    return type;
}
