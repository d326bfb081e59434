#include "common/painter/corona/curve_editor.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "animation/animation_manager.h"
#include "common/core/dpi_manager.h"
#include "common/painter/corona/action_modify_curve.h"
#include "common/painter/corona/corona_field_editor.h"
#include "common/painter/corona/corona_restart.h"
#include "common/painter/editors/mouse.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/sampled_snapped_points.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/parameter_coord.h"


CurveEditor::SnapHandler::SnapHandler(Viewport* viewport, CurveEditor* editor, CoronaFieldEditor* fieldEditor,
                                      Canvas* canvas)
    : SnapHandlerInterface(viewport, 10)
    , mpEditor(editor)
    , mpLines(std::make_unique<CoronaFieldsSnapLines>(fieldEditor, canvas))
{
    mSnapToGrid = true;
}

std::vector<float> CurveEditor::SnapHandler::GetLinesX()
{
    return mpLines->GetLinesX();
}

std::vector<float> CurveEditor::SnapHandler::GetLinesY()
{
    return mpLines->GetLinesY();
}

SnappedObjects CurveEditor::SnapHandler::GetSnappedObjects()
{
    return {std::make_shared<SampledCoord2dF>(mpEditor->mpCurrentPoint, mpLines->mpCanvas)};
}

CurveEditor::CurveEditor(PainterQtInterface* painter, CoronaFieldEditor* fieldEditor)
    : mpPainter(painter)
    , mpFieldEditor(fieldEditor)
    , mpViewport(painter ? painter->GetViewport() : nullptr)
    , mpCurrentPoint(std::make_shared<Coord2d<float>>(0.0f, 0.0f))
{
    mpSnapHandler = std::make_unique<SnapHandler>(mpViewport, this, fieldEditor, painter ? painter->GetCanvas() : nullptr);
    mpSnapHandler->mEnabled = false;
    // The first name has no extension: the reader finds ".png" itself.
    mKeyPixmap.load(":/cursors/hires/snap_9_key");
    mSelectionPixmap.load(":/cursors/hires/snap_9_selection.png");
}

CurveEditor::~CurveEditor() = default;

void CurveEditor::SetCurveMode(bool on)
{
    mCurveMode = on;
    if (!mpFieldEditor)
        return;
    if (mpFieldEditor->GetSelectedFields().size() > 1)
        mpFieldEditor->SetSelectedFields({mpFieldEditor->GetFirstSelectedField()});
    mpFieldEditor->DeleteBoundingBoxEditor();
}

float CurveEditor::SampleFactor() const
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    return canvas ? canvas->mSampleFactor : 1.0f;
}

Coord2d<float> CurveEditor::ToView(Coord2d<float> p) const
{
    return mpFieldEditor ? mpFieldEditor->FieldToView(p) : p;
}

Coord2d<float> CurveEditor::FromView(Coord2d<float> p) const
{
    return mpFieldEditor ? mpFieldEditor->ViewToField(p) : p;
}

ParameterCoord2f* CurveEditor::SelectedFieldPosition() const
{
    CoronaFields* const fields = mpFieldEditor ? mpFieldEditor->GetCoronaFields() : nullptr;
    if (!fields || mpFieldEditor->GetSelectedFields().empty())
        return nullptr;
    int const position = mpFieldEditor->GetFirstSelectedField();
    if (!mpFieldEditor->IsActivePosition(position))
        return nullptr;
    return fields->FieldAt(position).mpParameters->GetCoord2f(CoronaFieldsParameterIds::FIELD_POS);
}

int CurveEditor::HitTest(Mouse const& mouse)
{
    ParameterCoord2f* const parameter = SelectedFieldPosition();
    if (!parameter)
        return -1;
    float const r = float(std::max(1, DpiManager::GetInstance().GetScaledPixels(8, 72)));
    Coord2d<float> const pointer(mouse.mPos.x + 0.5f, mouse.mPos.y + 0.5f);
    for (std::shared_ptr<Keyframe> const& key : AnimationManager::GetInstance()->CopyKeyframes(parameter)) {
        if (key->mValues.size() < 2)
            continue;
        Coord2d<float> const v = ToView(Coord2d<float>(key->mValues[0], key->mValues[1]));
        if (std::hypot(pointer.x - v.x, pointer.y - v.y) < r) {
            mpGrabbedParameter = parameter;
            return key->mFrame;
        }
    }
    mpGrabbedParameter = nullptr;
    return -1;
}

int CurveEditor::GetCursorType(Mouse const& mouse)
{
    if (mGrabbedFrame != -1)
        return 11;
    return HitTest(mouse) != -1 ? 11 : 3;
}

bool CurveEditor::MousePress(Mouse const& mouse)
{
    int const frame = HitTest(mouse);
    if (frame == -1)
        return false;
    mGrabbedFrame = frame;
    if (!mpAction) {
        mpAction = std::make_unique<ActionModifyCurve>(mpPainter, mpGrabbedParameter, frame);
        mpAction->Start();
    }
    std::shared_ptr<Keyframe> const key = AnimationManager::GetInstance()->GetKeyframe(mpGrabbedParameter, frame);
    if (!key || key->mValues.size() < 2)
        return true;
    *mpCurrentPoint = FromView(Coord2d<float>(mouse.mPos.x + 0.5f, mouse.mPos.y + 0.5f));
    float const f = SampleFactor();
    // Only shows the guides the key already lies on.
    mpSnapHandler->SnapDeltaXY(
        Coord2d<float>((key->mValues[0] - mpCurrentPoint->x) * f, (key->mValues[1] - mpCurrentPoint->y) * f));
    return true;
}

void CurveEditor::MouseMove(Mouse const& mouse)
{
    if (!mpGrabbedParameter || mGrabbedFrame == -1)
        return;
    *mpCurrentPoint = FromView(mouse.mPos);
    mpSnapHandler->SnapObjectsXY();

    // The keyframes change on the painter thread only. The work holds the
    // parameter's share and the action's record, never the editor or the
    // action, and does nothing once the keyframe is gone.
    CoronaFields* const fields = mpFieldEditor ? mpFieldEditor->GetCoronaFields() : nullptr;
    std::shared_ptr<Parameter> share;
    if (fields && mpFieldEditor->IsActivePosition(mpFieldEditor->GetFirstSelectedField()))
        share = fields->FieldAt(mpFieldEditor->GetFirstSelectedField())
                    .mpParameters->ShareParameter(CoronaFieldsParameterIds::FIELD_POS);
    if (share.get() != mpGrabbedParameter)
        return;
    std::shared_ptr<ActionModifyCurve::Record> record = mpAction ? mpAction->mpRecord : nullptr;
    PainterQtInterface* const painter = mpPainter;
    int const frame = mGrabbedFrame;
    Coord2d<float> const point = *mpCurrentPoint;
    auto const move = [painter, share, record, frame, point] {
        AnimationManager* const animation = AnimationManager::GetInstance();
        std::shared_ptr<Keyframe> const present = animation->GetKeyframe(share.get(), frame);
        if (!present || present->mValues.size() < 2)
            return;
        // Storing the new values over the key moves its handles along.
        Keyframe moved = *present;
        moved.mValues[0] = point.x;
        moved.mValues[1] = point.y;
        if (record)
            record->mMovedPoint = true;
        animation->SetKeyframe(share.get(), moved, true);
        if (animation->ApplyCurrentFrame())
            restart_corona_render(painter);
    };
    if (painter)
        painter->Exec(move, "");
    else
        move();
}

void CurveEditor::MouseRelease()
{
    mpSnapHandler->ClearGuides();
    if (mpAction)
        mpAction->Finish();
    mpGrabbedParameter = nullptr;
    mGrabbedFrame = -1;
}

std::unique_ptr<ActionModifyCurve> CurveEditor::TakeAction()
{
    return std::move(mpAction);
}

void CurveEditor::AddOnChangeCallback(QThread* thread, std::function<void()> const& function, bool callNow)
{
    mChangeCallbacks.Add("", thread, function, callNow);
}

void CurveEditor::Draw(QPainter* painter)
{
    ParameterCoord2f* const parameter = SelectedFieldPosition();
    if (!parameter || !painter)
        return;
    AnimationManager::KeyframeMap const keys = AnimationManager::GetInstance()->CopyKeyframes(parameter);
    if (keys.size() < 2)
        return;
    auto const point = [&](std::vector<float> const& v) {
        return v.size() < 2 ? QPointF() : QPointF(ToView(Coord2d<float>(v[0], v[1])).x, ToView(Coord2d<float>(v[0], v[1])).y);
    };
    QPainterPath path;
    std::shared_ptr<Keyframe> previous;
    for (std::shared_ptr<Keyframe> const& key : keys) {
        if (!previous)
            path.moveTo(point(key->mValues));
        else
            path.cubicTo(point(previous->mHandleOut), point(key->mHandleIn), point(key->mValues));
        previous = key;
    }
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(100, 160, 240), double(DpiManager::GetInstance().GetCurrentDpi()) * 0.022222223));
    painter->drawPath(path);
    for (std::shared_ptr<Keyframe> const& key : keys) {
        QPixmap const& pixmap = key->mFrame == mGrabbedFrame ? mKeyPixmap : mSelectionPixmap;
        if (pixmap.isNull())
            continue;
        int const w = DpiManager::GetInstance().GetScaledPixels(pixmap.width() / 4, 72);
        int const h = DpiManager::GetInstance().GetScaledPixels(pixmap.height() / 4, 72);
        QPointF const c = point(key->mValues);
        painter->drawPixmap(QRectF(c.x() - 0.5 * w, c.y() - 0.5 * h, w, h), pixmap, QRectF(pixmap.rect()));
    }
    painter->restore();
    mpSnapHandler->DrawGuides(*painter);
}
