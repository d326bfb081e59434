#include "common/painter/corona/corona_field_editor.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "animation/animation_manager.h"
#include "common/core/dpi_manager.h"
#include "common/painter/corona/action_change_corona_fields.h"
#include "common/painter/corona/action_keyframes.h"
#include "common/painter/corona/action_modify_curve.h"
#include "common/painter/corona/corona_field_snap_handlers.h"
#include "common/painter/corona/curve_editor.h"
#include "common/painter/editors/bounding_box_editor.h"
#include "common/painter/images/image_one_frame_float.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/corona_fields.h"
#include "common/painter/layers/layer_corona.h"
#include "common/painter/layers/layer_manager.h"
#include "common/painter/painter_qt_interface.h"
#include "common/painter/tools/brush_corona.h"
#include "common/painter/viewport/viewport.h"
#include "parameters/parameter_coord.h"
#include "parameters/parameter_number.h"
#include "undo/actions.h"
#include "undo/multi_action.h"

namespace {

namespace CoronaIds = CoronaFieldsParameterIds;
namespace Mode = CoronaFieldEditor_SelectionMode;
namespace State = CoronaFieldEditor_EditState;

Coord2d<float> map(AffineTransformMapper const& t, double x, double y)
{
    return Coord2d<float>(float(t.m11 * x + t.m21 * y + t.dx), float(t.m12 * x + t.m22 * y + t.dy));
}

float distance(Coord2d<float> a, Coord2d<float> b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A field's parameters as the painter-thread work holds them: shares that
// outlive the field set, if it goes first.
struct FieldShares
{
    std::shared_ptr<Parameter> pos, mass, z, length;

    explicit FieldShares(CoronaField& field)
        : pos(field.mpParameters->ShareParameter(CoronaIds::FIELD_POS))
        , mass(field.mpParameters->ShareParameter(CoronaIds::FIELD_MASS))
        , z(field.mpParameters->ShareParameter(CoronaIds::FIELD_DIST_Z))
        , length(field.mpParameters->ShareParameter(CoronaIds::FIELD_DIST_LENGTH))
    {
    }

    ParameterCoord2f* Pos() const { return dynamic_cast<ParameterCoord2f*>(pos.get()); }

    void SetPos(Coord2d<float> p) const
    {
        if (ParameterCoord2f* const parameter = Pos()) {
            parameter->mValue = p;
            parameter->OnChange();
        }
    }

    // The three distances' stored values times factor.
    void ScaleDistances(float factor) const
    {
        for (std::shared_ptr<Parameter> const& share : {mass, z, length})
            if (auto* const parameter = dynamic_cast<ParameterFloat*>(share.get()))
                parameter->SetOutputValue(parameter->mValue * factor);
    }
};

void drop_current_frame(PainterQtInterface* painter)
{
    AnimationManager::GetInstance()->InvalidateCurrentFrame();
    if (BrushCorona* const brush = painter ? painter->GetBrushCorona() : nullptr)
        brush->mHighQuality = false;
}

} // namespace

CoronaFieldEditor::CoronaFieldEditor(PainterQtInterface* painter)
    : mpPainter(painter)
    , mpViewport(painter ? painter->GetViewport() : nullptr)
    , mShiftHeld([] { return bool(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); })
{
    mpFieldsSnapHandler
        = std::make_unique<CoronaFieldsSnapHandler>(this, mpViewport, painter ? painter->GetCanvas() : nullptr);
    LoadMarkerImages();
    mpCurveEditor = std::make_unique<CurveEditor>(painter, this);
    mpCurveEditor->AddOnChangeCallback(CALLBACKS_ANY_THREAD, [this] { mOnChanged.Process(""); }, false);
}

CoronaFieldEditor::~CoronaFieldEditor() = default;

float CoronaFieldEditor::SampleFactor() const
{
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    return canvas ? canvas->mSampleFactor : 1.0f;
}

int CoronaFieldEditor::ScaledPixels(int pixels) const
{
    return DpiManager::GetInstance().GetScaledPixels(pixels, 72);
}

Coord2d<float> CoronaFieldEditor::FieldToView(Coord2d<float> p) const
{
    float const s = SampleFactor();
    if (!mpViewport)
        return Coord2d<float>(p.x * s, p.y * s);
    return map(mpViewport->GetTransforms().forward, double(p.x * s), double(p.y * s));
}

Coord2d<float> CoronaFieldEditor::ViewToField(Coord2d<float> p) const
{
    float const s = SampleFactor();
    Coord2d<float> const c = mpViewport ? map(mpViewport->GetTransforms().inverse, p.x, p.y) : p;
    return Coord2d<float>(c.x / s, c.y / s);
}

bool CoronaFieldEditor::IsActivePosition(int position) const
{
    return mpCoronaFields && position >= 0 && position < std::min(mpCoronaFields->mCount, CoronaFields::FIELD_COUNT);
}

Coord2d<float> CoronaFieldEditor::HandlePoint(int position, int handle) const
{
    CoronaField& field = mpCoronaFields->FieldAt(position);
    auto const& parameters = *field.mpParameters;
    Coord2d<float> const p = parameters.GetCoord2f(CoronaIds::FIELD_POS)->mValue;
    switch (handle) {
    case Mode::LENGTH:
        return Coord2d<float>(p.x, p.y + parameters.GetFloat(CoronaIds::FIELD_DIST_LENGTH)->GetInputValue());
    case Mode::Z:
        return Coord2d<float>(p.x, p.y - parameters.GetFloat(CoronaIds::FIELD_DIST_Z)->GetInputValue());
    case Mode::MASS:
        return Coord2d<float>(p.x + parameters.GetFloat(CoronaIds::FIELD_MASS)->GetInputValue(), p.y);
    default:
        return p;
    }
}

// Flags and selection.

void CoronaFieldEditor::SetActive(bool active)
{
    mActive = active;
    mOnActiveChanged.Process("", active);
    mOnChanged.Process("");
}

void CoronaFieldEditor::AddOnActiveChangedCallback(QThread* thread, std::function<void()> const& function,
                                                   bool callNow)
{
    mOnChanged.Add("", thread, function, callNow);
}

void CoronaFieldEditor::SetCropMode(bool on)
{
    mEditState = on ? State::CROP : State::IDLE;
}

void CoronaFieldEditor::SetSnapType(CoronaFieldEditor_SnapType::Enum type)
{
    mSnapType = type;
    bool const on = type != CoronaFieldEditor_SnapType::NONE;
    mpFieldsSnapHandler->mEnabled = on;
    mpCurveEditor->mpSnapHandler->mEnabled = on;
    if (mpBoundingBoxEditor)
        if (std::shared_ptr<SnapHandlerInterface> const handler = mpBoundingBoxEditor->GetSnapHandler())
            handler->mEnabled = on;
}

void CoronaFieldEditor::AttachBoxSnapHandler()
{
    if (!mpBoundingBoxEditor)
        return;
    // Copies of a box editor share its handler, which points at the one it
    // was made for: every box editor of ours gets a handler of its own.
    auto handler = std::make_shared<CoronaBboxSnapHandler>(this, mpViewport, mpBoundingBoxEditor.get(),
                                                           mpPainter ? mpPainter->GetCanvas() : nullptr);
    handler->mEnabled = mSnapType != CoronaFieldEditor_SnapType::NONE;
    mpBoundingBoxEditor->SetSnapHandler(handler);
}

void CoronaFieldEditor::UpdateSelectionMode()
{
    mSelectionMode = mSelected.empty() ? Mode::NONE : mSelected.size() == 1 ? Mode::CENTRE : Mode::SEVERAL;
}

bool CoronaFieldEditor::HasSelectedFields() const
{
    return mpCoronaFields && !mSelected.empty() && mSelectionMode != Mode::NONE;
}

bool CoronaFieldEditor::HasOneSelectedField() const
{
    return mpCoronaFields && mSelectionMode < Mode::SEVERAL;
}

bool CoronaFieldEditor::HasSeveralSelectedFields() const
{
    return mpCoronaFields && mSelectionMode == Mode::SEVERAL;
}

void CoronaFieldEditor::SetSelectedFields(std::unordered_set<int> const& selected)
{
    mSelected = selected;
    UpdateSelectionMode();
    mOnSelectionChanged.Process("", mSelected);
}

void CoronaFieldEditor::ClearSelection()
{
    bool const had = !mSelected.empty();
    mSelected.clear();
    mpBoundingBoxEditor.reset();
    mSelectionMode = Mode::NONE;
    mEditState = State::IDLE;
    if (had)
        mOnSelectionChanged.Process("", mSelected);
}

void CoronaFieldEditor::SelectOnly(int position, int handle, bool notify)
{
    mSelected = {position};
    mSelectionMode = handle;
    if (notify)
        mOnSelectionChanged.Process("", mSelected);
}

// The box editor.

void CoronaFieldEditor::SetBoundingBoxEditor(BoundingBoxEditor const* editor)
{
    if (!editor) {
        mpBoundingBoxEditor.reset();
        return;
    }
    mpBoundingBoxEditor = std::make_unique<BoundingBoxEditor>(*editor);
    mpBoundingBoxEditor->mpObject = this;
    mpBoundingBoxEditor->mpMouse = &mMouse;
    AttachBoxSnapHandler();
}

void CoronaFieldEditor::DeleteBoundingBoxEditor()
{
    mpBoundingBoxEditor.reset();
}

void CoronaFieldEditor::UpdateBoundingBoxEditor(Mouse const& mouse)
{
    mMouse = mouse;
    if (!mpCoronaFields || mSelectionMode != Mode::SEVERAL) {
        mpBoundingBoxEditor.reset();
        return;
    }
    if (!mpBoundingBoxEditor) {
        mpBoundingBoxEditor = std::make_unique<BoundingBoxEditor>(&mMouse, mpViewport);
        BoundingBoxEditor& box = *mpBoundingBoxEditor;
        box.mpObject = this;
        // Fields move and turn together but are never stretched apart.
        box.mNoEdgeHandles = true;
        box.mPivotEditable = false;
        box.mScaleAboutPivot = true;
        box.mCursorDirty = true;
        box.mShiftMode = mShiftHeld();
        box.mMargin = 20;
        AttachBoxSnapHandler();
    }
    mpBoundingBoxEditor->SetBoundingBox(Coord2d<float>(FLT_MAX, FLT_MAX), Coord2d<float>(-FLT_MAX, -FLT_MAX));
}

void CoronaFieldEditor::ResetBoundingBox(bool force)
{
    if (mpBoundingBoxEditor && (force || !mChangedInGesture))
        mpBoundingBoxEditor->SetBoundingBox(Coord2d<float>(FLT_MAX, FLT_MAX), Coord2d<float>(-FLT_MAX, -FLT_MAX));
}

void CoronaFieldEditor::UpdateBoundingBoxFromFields(bool force)
{
    if (mpBoundingBoxEditor && (force || !mChangedInGesture))
        mpBoundingBoxEditor->UpdateFromObject();
}

bool CoronaFieldEditor::BoundingBoxContains(Coord2d<float> const& point) const
{
    return mpBoundingBoxEditor && mpBoundingBoxEditor->ContainsPoint(point);
}

void CoronaFieldEditor::SetBboxKeyModifier(int modifier)
{
    if (!mpBoundingBoxEditor)
        return;
    mpBoundingBoxEditor->mKeyModifier = modifier;
    mpBoundingBoxEditor->mCursorDirty = true;
}

void CoronaFieldEditor::SetBboxShiftMode(bool on)
{
    if (!mpBoundingBoxEditor)
        return;
    mpBoundingBoxEditor->mShiftMode = on;
    mpBoundingBoxEditor->mCursorDirty = true;
    mpBoundingBoxEditor->Update(12);
}

void CoronaFieldEditor::UpdateEditState()
{
    if (mChangedInGesture || mEditState == State::CURVE)
        return;
    mEditState = mpCoronaFields && mSelectionMode == Mode::SEVERAL ? State::BOX : State::IDLE;
    if (!mpBoundingBoxEditor)
        return;
    Qt::KeyboardModifiers const keys = QGuiApplication::keyboardModifiers();
    mpBoundingBoxEditor->mShiftMode = (keys & Qt::ShiftModifier) && !(keys & Qt::ControlModifier);
    mpBoundingBoxEditor->mCursorDirty = true;
    mpBoundingBoxEditor->Update(12);
}

// The rectangle.

bool CoronaFieldEditor::IsCropRectValid() const
{
    if (!mpRect)
        return false;
    int const least = IsCropMode() ? 5 : 0;
    return std::abs(mpRect->x1 - mpRect->x0 + 1) > least && std::abs(mpRect->y1 - mpRect->y0 + 1) > least;
}

void CoronaFieldEditor::StartCropRect(Mouse const& mouse)
{
    int const x = int(mouse.mPos.x), y = int(mouse.mPos.y);
    mpRect = std::make_unique<BoundingBox<int>>(x, y, x - 1, y - 1);
}

bool CoronaFieldEditor::IsInCropRect(Coord2d<float> const& point) const
{
    if (!mpRect)
        return false;
    Coord2d<int> const lo = GetCropRectMin(), hi = GetCropRectMax();
    return point.x >= float(lo.x) && point.x <= float(hi.x) && point.y >= float(lo.y) && point.y <= float(hi.y);
}

Coord2d<int> CoronaFieldEditor::GetCropRectMin() const
{
    return mpRect ? Coord2d<int>(std::min(mpRect->x0, mpRect->x1), std::min(mpRect->y0, mpRect->y1)) : Coord2d<int>(0, 0);
}

Coord2d<int> CoronaFieldEditor::GetCropRectMax() const
{
    return mpRect ? Coord2d<int>(std::max(mpRect->x0, mpRect->x1), std::max(mpRect->y0, mpRect->y1)) : Coord2d<int>(0, 0);
}

// Picking.

void CoronaFieldEditor::HitTestField(int position, Coord2d<float> pointer, std::vector<Hit>& hits) const
{
    float const handleRadius = float(ScaledPixels(8));
    float const centreRadius = float(ScaledPixels(25));
    if (!mpCurveEditor->IsCurveMode())
        for (int handle : {Mode::MASS, Mode::Z, Mode::LENGTH})
            if (distance(FieldToView(HandlePoint(position, handle)), pointer) < handleRadius)
                hits.emplace_back(handle, position);
    if (distance(FieldToView(HandlePoint(position, Mode::CENTRE)), pointer) < centreRadius)
        hits.emplace_back(Mode::CENTRE, position);
}

std::vector<CoronaFieldEditor::Hit> CoronaFieldEditor::AllHits(Mouse const& mouse, bool firstOnly) const
{
    std::vector<Hit> hits;
    if (!mpCoronaFields)
        return hits;
    Coord2d<float> const pointer(mouse.mPos.x + 0.5f, mouse.mPos.y + 0.5f);
    int const count = std::clamp(mpCoronaFields->mCount, 0, CoronaFields::FIELD_COUNT);
    for (int position : mSelected) {
        if (position >= 0 && position < count)
            HitTestField(position, pointer, hits);
        if (firstOnly && !hits.empty())
            return hits;
    }
    for (int position = 0; position < count; ++position) {
        if (mSelected.count(position))
            continue;
        HitTestField(position, pointer, hits);
        if (firstOnly && !hits.empty())
            return hits;
    }
    return hits;
}

CoronaFieldEditor::Hit CoronaFieldEditor::PickAt(Mouse const& mouse) const
{
    std::vector<Hit> const hits = AllHits(mouse, true);
    return hits.empty() ? Hit(Mode::NONE, -1) : hits.front();
}

void CoronaFieldEditor::CollectHits(Mouse const& mouse)
{
    std::vector<Hit> hits = AllHits(mouse, false);
    bool replace = hits.empty() || hits.size() != mHits.size();
    for (std::size_t i = 0; !replace && i < hits.size(); ++i)
        replace = std::find(mHits.begin(), mHits.end(), hits[i]) == mHits.end();
    // The same set keeps its order, so repeated clicks walk through it.
    if (replace)
        mHits = std::move(hits);
}

void CoronaFieldEditor::PickAtPress(Mouse const& mouse)
{
    mCurvePointGrabbed = false;
    Hit pick(Mode::NONE, -1);
    bool const one = mpCoronaFields && mSelectionMode < Mode::SEVERAL && mSelected.size() == 1;
    if (one) {
        CollectHits(mouse);
        if (mHits.empty()) {
            mPickHandle = Mode::NONE;
            mPickIndex = -1;
        } else {
            int const selected = GetFirstSelectedField();
            Hit const current(mSelectionMode, selected);
            mPickHandle = mSelectionMode;
            mPickIndex = selected;
            Hit const& first = mHits.front();
            if (first.second == selected && mSelectionMode == Mode::CENTRE && first.first != Mode::CENTRE)
                pick = first; // a handle of the field whose centre is current
            else if (std::find(mHits.begin(), mHits.end(), current) != mHits.end())
                pick = current;
            else
                pick = first;
        }
    } else {
        pick = PickAt(mouse);
    }
    if (pick.second != -1) {
        bool const same = mSelected.size() == 1 && GetFirstSelectedField() == pick.second;
        SelectOnly(pick.second, pick.first, !same);
        return;
    }
    if (mpCurveEditor->MousePress(mouse)) {
        mCurvePointGrabbed = true;
        return;
    }
    bool const had = !mSelected.empty();
    mSelected.clear();
    mSelectionMode = Mode::NONE;
    if (had)
        mOnSelectionChanged.Process("", mSelected);
}

void CoronaFieldEditor::ToggleAt(Mouse const& mouse)
{
    mCurvePointGrabbed = false;
    Hit const pick = PickAt(mouse);
    if (pick.second == -1)
        return;
    if (!mSelected.erase(pick.second))
        mSelected.insert(pick.second);
    UpdateSelectionMode();
    mOnSelectionChanged.Process("", mSelected);
}

bool CoronaFieldEditor::SelectAtPress(Mouse const& mouse)
{
    if (!mpCoronaFields)
        return false;
    if (mShiftHeld())
        ToggleAt(mouse);
    else
        PickAtPress(mouse);
    return !mSelected.empty();
}

void CoronaFieldEditor::StepPickAtRelease()
{
    if (!mpCoronaFields || mDragStarted || mHits.empty())
        return;
    Hit const previous(mPickHandle, mPickIndex);
    auto const found = std::find(mHits.begin(), mHits.end(), previous);
    if (found == mHits.end()) {
        SelectOnly(mHits.front().second, mHits.front().first, true);
        return;
    }
    auto next = std::next(found);
    if (next == mHits.end())
        next = mHits.begin();
    if (*next == Hit(mSelectionMode, GetFirstSelectedField()))
        return;
    SelectOnly(next->second, next->first, true);
}

void CoronaFieldEditor::UpdateRubberBand()
{
    if (!mpCoronaFields || !IsCropRectValid())
        return;
    bool attempted = false;
    int const count = std::clamp(mpCoronaFields->mCount, 0, CoronaFields::FIELD_COUNT);
    for (int i = 0; i < count; ++i) {
        CoronaField* const field = &mpCoronaFields->FieldAt(i);
        bool const wasSelected = IsInRubberBandStart(field);
        bool const inside = IsInCropRect(FieldToView(HandlePoint(i, Mode::CENTRE)));
        if (inside != wasSelected)
            mSelected.insert(i);
        else
            mSelected.erase(i);
        attempted = true;
    }
    UpdateSelectionMode();
    if (attempted)
        mOnSelectionChanged.Process("", mSelected);
}

// The gesture.

void CoronaFieldEditor::MousePress(Mouse const& mouse)
{
    mMouse = mouse;
    mPrevPos = mouse.mPos;
    mChangedInGesture = false;
    if (!mEditingEnabled) {
        SetActive(!mActive);
        return;
    }
    if (mouse.mButtons == Mouse::LEFT_BUTTON)
        mHadSelectionAtPress = HasSelectedFields();
    BeginFieldsAction();
    if (IsCropMode()) {
        StartCropRect(mouse);
        return;
    }
    if (!mActive)
        return;
    if (mpBoundingBoxEditor && mpBoundingBoxEditor->HitTest(12) >= 0) {
        mEditState = State::BOX;
        mpBoundingBoxEditor->Update(12);
        return;
    }
    if (mpCurveEditor->IsCurveMode()) {
        if (mpCurveEditor->MousePress(mouse)) {
            mEditState = State::CURVE;
            mpBoundingBoxEditor.reset();
            return;
        }
        PickAtPress(mouse);
        if (mSelectionMode == Mode::CENTRE && !mSelected.empty())
            StartDrag();
        return;
    }
    bool const hit = SelectAtPress(mouse);
    bool const shift = mShiftHeld();
    bool const rubberBand = !hit
                            || ((!mpCoronaFields || mSelectionMode == Mode::SEVERAL || mSelectionMode == Mode::NONE)
                                && !mCurvePointGrabbed)
                            || shift;
    if (!rubberBand) {
        if (mCurvePointGrabbed)
            mEditState = State::CURVE;
        else
            StartDrag();
        return;
    }
    mEditState = State::IDLE;
    int const x = int(mouse.mPos.x), y = int(mouse.mPos.y);
    mpRect = std::make_unique<BoundingBox<int>>(x, y, x - 1, y - 1);
    mRubberBandStart.clear();
    for (int position : mSelected)
        if (IsActivePosition(position))
            mRubberBandStart.insert(&mpCoronaFields->FieldAt(position));
    UpdateBoundingBoxEditor(mouse);
}

void CoronaFieldEditor::StartDrag()
{
    mEditState = State::DRAG;
    mpBoundingBoxEditor.reset();
    mDragStarted = false;
    if (!IsActivePosition(GetFirstSelectedField()))
        return;
    Coord2d<float> const q = ViewToField(mMouse.mPos);
    Coord2d<float> const p = HandlePoint(GetFirstSelectedField(), Mode::CENTRE);
    mGrabOffset = Coord2d<float>(q.x - p.x, q.y - p.y);
    mDragStarted = false;
}

void CoronaFieldEditor::MouseMove(Mouse const& mouse)
{
    if (!mEditingEnabled)
        return;
    mMouse = mouse;
    auto const follow = [&] {
        if (mpRect) {
            mpRect->x1 = int(mouse.mPos.x);
            mpRect->y1 = int(mouse.mPos.y);
        }
    };
    bool const moved = mouse.mPos != mouse.mPosPress;
    if (!mActive) {
        if (IsCropMode())
            follow();
    } else {
        switch (mEditState) {
        case State::IDLE:
            if (mpRect) {
                follow();
                UpdateRubberBand();
            }
            break;
        case State::DRAG:
            if (mouse.mButtons == Mouse::LEFT_BUTTON) {
                Drag(mouse);
                if (moved) {
                    SwitchToInteractiveQuality();
                    mChangedInGesture = true;
                }
                if (mChangedInGesture && AnimationManager::GetInstance()->mAutoKeyframe)
                    SetKeyframes();
            }
            break;
        case State::CURVE:
        case State::BOX:
            if (mEditState == State::CURVE) {
                if (moved)
                    mChangedInGesture = true;
                mpCurveEditor->MouseMove(mouse);
            }
            if (mpBoundingBoxEditor) {
                mpBoundingBoxEditor->Update(12);
                if (mChangedInGesture)
                    SwitchToInteractiveQuality();
                if (mEditState == State::BOX && mChangedInGesture && mouse.mButtons == Mouse::LEFT_BUTTON
                    && AnimationManager::GetInstance()->mAutoKeyframe)
                    SetKeyframes();
            }
            break;
        case State::CROP:
            follow();
            break;
        }
    }
    mPrevPos = mouse.mPos;
}

void CoronaFieldEditor::Drag(Mouse const& mouse)
{
    if (!mpCoronaFields)
        return;
    if (!mDragStarted) {
        // Over several things a click must be able to step through them.
        mDragStarted = mHits.size() < 2 || distance(mouse.mPos, mouse.mPosPress) > float(ScaledPixels(3));
        if (!mDragStarted)
            return;
    }
    mHits.clear();
    mPickHandle = Mode::NONE;
    mPickIndex = -1;
    if (mouse.mPos == mPrevPos || !HasSelectedFields() || !IsActivePosition(GetFirstSelectedField()))
        return;
    mChangedInGesture = true;
    int const position = GetFirstSelectedField();
    FieldShares const field(mpCoronaFields->FieldAt(position));
    Coord2d<float> const q = ViewToField(mouse.mPos);
    Coord2d<float> const p = HandlePoint(position, Mode::CENTRE);
    int const mode = mSelectionMode;
    Coord2d<float> target(q.x - mGrabOffset.x, q.y - mGrabOffset.y);
    if (mode == Mode::CENTRE) {
        mpFieldsSnapHandler->SetCanvas(mpPainter ? mpPainter->GetCanvas() : nullptr);
        // The snapping works in canvas pixels.
        float const s = SampleFactor();
        Coord2d<float> const move = mpFieldsSnapHandler->SnapDeltaXY(
            Coord2d<float>((target.x - p.x) * s, (target.y - p.y) * s));
        target = Coord2d<float>(p.x + move.x / s, p.y + move.y / s);
    }
    PainterQtInterface* const painter = mpPainter;
    EditFields([field, q, p, mode, target, painter] {
        drop_current_frame(painter);
        auto const setInput = [](std::shared_ptr<Parameter> const& share, float value) {
            if (auto* const parameter = dynamic_cast<ParameterFloat*>(share.get()))
                parameter->SetInputValue(value);
        };
        switch (mode) {
        case Mode::MASS:
            setInput(field.mass, q.x - p.x);
            break;
        case Mode::Z:
            setInput(field.z, p.y - q.y);
            break;
        case Mode::LENGTH:
            setInput(field.length, std::max(0.0f, q.y - p.y));
            break;
        default:
            field.SetPos(target);
            break;
        }
    });
    mFieldsModified = true;
}

void CoronaFieldEditor::MouseRelease(Mouse const& mouse)
{
    if (!mEditingEnabled)
        return;
    mMouse = mouse;
    if (IsCropMode()) {
        ApplyCrop();
        mChangedInGesture = true;
        mpRect.reset();
    } else {
        bool const wasActive = mActive;
        if (!wasActive)
            SetActive(true);
        switch (mEditState) {
        case State::IDLE:
            // A plain click on empty canvas hides the overlay.
            if (wasActive && !mHadSelectionAtPress && mSelected.empty() && mouse.mPos.x == mouse.mPosPress.x
                && mouse.mPos.y == mouse.mPosPress.y)
                SetActive(false);
            mpRect.reset();
            UpdateBoundingBoxEditor(mouse);
            break;
        case State::DRAG:
            StepPickAtRelease();
            mDragStarted = false;
            mpFieldsSnapHandler->ClearGuides();
            break;
        case State::CURVE:
            mpCurveEditor->MouseRelease();
            break;
        case State::BOX:
            if (mpBoundingBoxEditor)
                mpBoundingBoxEditor->Update(12);
            break;
        default:
            break;
        }
    }
    mEditState = mpCoronaFields && mSelectionMode == Mode::SEVERAL ? State::BOX : State::IDLE;
    mOnGestureFinished.Process("");
    EndFieldsAction();
    RestoreFullQuality();
    mChangedInGesture = false;
}

// The crop.

void CoronaFieldEditor::ApplyCrop()
{
    if (!mpCoronaFields || !IsCropRectValid())
        return;
    Canvas* const canvas = mpPainter ? mpPainter->GetCanvas() : nullptr;
    if (!canvas || canvas->GetHeight() <= 0)
        return;
    float const W = float(canvas->GetWidth());
    float const a = W / float(canvas->GetHeight());
    BoundingBox<int> const& r = *mpRect;
    int const w = std::abs(r.x1 - r.x0 + 1);
    int const h = std::abs(r.y1 - r.y0 + 1);
    int const cx = (r.x0 + r.x1) / 2 + 1;
    int const cy = (r.y0 + r.y1) / 2 + 1;
    float const rectAspect = float(w) / float(h);
    int left, top, right, bottom;
    if (a > rectAspect) {
        left = int(float(cx) - a * float(h) / 2);
        top = cy - h / 2;
        right = left + int(std::floor(a * float(h))) - 1;
        bottom = top + h - 1;
    } else if (a < rectAspect) {
        left = cx - w / 2;
        top = int(float(cy) - (float(w) / a) / 2);
        right = left + w - 1;
        bottom = top + int(std::floor(float(w) / a)) - 1;
    } else {
        left = std::min(r.x0, r.x1);
        top = std::min(r.y0, r.y1);
        right = std::max(r.x0, r.x1);
        bottom = std::max(r.y0, r.y1);
    }
    Coord2d<float> const topLeft = ViewToField(Coord2d<float>(float(left), float(top)));
    float const rightX = ViewToField(Coord2d<float>(float(right), float(bottom))).x;
    if (rightX == topLeft.x)
        return;
    float const f = W / (rightX - topLeft.x);

    std::vector<FieldShares> all;
    for (int k = 0; k < CoronaFields::FIELD_COUNT; ++k)
        all.emplace_back(mpCoronaFields->FieldAt(k));
    PainterQtInterface* const painter = mpPainter;
    EditFields([all, topLeft, f, painter] {
        drop_current_frame(painter);
        for (FieldShares const& field : all) {
            if (ParameterCoord2f* const pos = field.Pos())
                field.SetPos(Coord2d<float>((pos->mValue.x - topLeft.x) * f, (pos->mValue.y - topLeft.y) * f));
            field.ScaleDistances(f * f);
        }
    });
    mFieldsModified = true;
    if (AnimationManager::GetInstance()->mAutoKeyframe)
        SetKeyframes();
}

// The undo record of the gesture.

namespace {

// Fills in the keyframes after the change and hands the record to the undo
// stack; merged into the fields record of its own step when one was just
// pushed. Painter thread.
void close_keyframes(PainterQtInterface* painter, std::unique_ptr<ActionAddKeyframes> action,
                     std::vector<std::shared_ptr<Parameter>> const& parameters, std::vector<int> const& frames,
                     bool merge)
{
    if (!action)
        return;
    for (int frame : frames)
        for (std::shared_ptr<Parameter> const& parameter : parameters)
            action->StoreNewKeyframe(parameter.get(), frame);
    Actions* const actions = painter ? painter->GetActions() : nullptr;
    if (!actions)
        return;
    bool opened = false;
    if (merge && action->mGestureId != 0 && action->IsValid()) {
        auto* const current = dynamic_cast<ActionChangeCoronaFields*>(actions->GetCurrentAction());
        if (current && current->mGestureId == action->mGestureId) {
            actions->AllowMergeWithCurrent();
            opened = true;
        }
    }
    actions->Add(std::move(action));
    if (opened)
        actions->DisallowMergeWithCurrent();
}

std::vector<int> frame_list(std::set<int> const* frames)
{
    return frames ? std::vector<int>(frames->begin(), frames->end()) : std::vector<int>{-1};
}

int next_gesture_id()
{
    static std::atomic<int> last{0};
    return ++last;
}

} // namespace

std::vector<std::shared_ptr<Parameter>> CoronaFieldEditor::KeyedParameters(bool all) const
{
    std::vector<std::shared_ptr<Parameter>> parameters;
    if (!mpCoronaFields)
        return parameters;
    std::vector<int> positions;
    if (all) {
        for (int i = 0; IsActivePosition(i); ++i)
            positions.push_back(i);
    } else {
        for (int position : mSelected)
            if (IsActivePosition(position))
                positions.push_back(position);
    }
    for (int position : positions) {
        auto const& registry = *mpCoronaFields->FieldAt(position).mpParameters;
        for (CoronaIds::Enum id :
             {CoronaIds::FIELD_POS, CoronaIds::FIELD_DIST_LENGTH, CoronaIds::FIELD_DIST_Z, CoronaIds::FIELD_MASS})
            if (std::shared_ptr<Parameter> share = registry.ShareParameter(id))
                parameters.push_back(std::move(share));
    }
    return parameters;
}

void CoronaFieldEditor::BeginFieldsAction()
{
    if (!mpCoronaFields || mpFieldsAction)
        return;
    mGestureId = next_gesture_id();
    auto holder = std::make_shared<std::unique_ptr<ActionChangeCoronaFields>>(
        std::make_unique<ActionChangeCoronaFields>(mpPainter));
    (*holder)->mGestureId = mGestureId;
    (*holder)->StartEditorState(*this);
    CoronaFields* const fields = mpCoronaFields;
    // After the edits handed to the painter thread before.
    EditFields([holder, fields] {
        if (*holder)
            (*holder)->StartFields(*fields);
    });
    mpFieldsAction = holder;
    if (AnimationManager::GetInstance()->mAutoKeyframe)
        BeginKeyframesAction(nullptr);
}

void CoronaFieldEditor::BeginKeyframesAction(std::set<int>* frames)
{
    if (!mpCoronaFields || mpKeyframesAction)
        return;
    auto holder = std::make_shared<std::unique_ptr<ActionAddKeyframes>>(std::make_unique<ActionAddKeyframes>(frames));
    // Only the keyframes of the current frame belong to the fields step.
    (*holder)->mGestureId = frames ? 0 : (mpFieldsAction ? mGestureId : 0);
    std::vector<std::shared_ptr<Parameter>> const parameters =
        KeyedParameters(frames || AnimationManager::GetInstance()->mAllFields);
    std::vector<int> const list = frame_list(frames);
    EditFields([holder, parameters, list] {
        if (*holder)
            for (int frame : list)
                for (std::shared_ptr<Parameter> const& parameter : parameters)
                    (*holder)->StoreOldKeyframe(parameter.get(), frame);
    });
    mpKeyframesAction = holder;
}

void CoronaFieldEditor::EndKeyframesAction(std::set<int>* frames)
{
    if (!mpCoronaFields || !mpKeyframesAction)
        return;
    Pending<ActionAddKeyframes> const holder = std::move(mpKeyframesAction);
    mpKeyframesAction.reset();
    std::vector<std::shared_ptr<Parameter>> const parameters =
        KeyedParameters(frames || AnimationManager::GetInstance()->mAllFields);
    std::vector<int> const list = frame_list(frames);
    PainterQtInterface* const painter = mpPainter;
    bool const merge = !frames;
    EditFields([holder, parameters, list, painter, merge] {
        close_keyframes(painter, std::move(*holder), parameters, list, merge);
    });
}

void CoronaFieldEditor::EndFieldsAction()
{
    std::unique_ptr<ActionModifyCurve> curve = mpCurveEditor->TakeAction();
    Pending<ActionChangeCoronaFields> const fieldsHolder = std::move(mpFieldsAction);
    mpFieldsAction.reset();
    Pending<ActionAddKeyframes> keysHolder;
    std::vector<std::shared_ptr<Parameter>> keyParameters;
    if (mpKeyframesAction && mpCoronaFields && AnimationManager::GetInstance()->mAutoKeyframe) {
        keysHolder = mpKeyframesAction;
        keyParameters = KeyedParameters(AnimationManager::GetInstance()->mAllFields);
    }
    mpKeyframesAction.reset();
    if ((!mpCoronaFields && !curve) || !mpPainter)
        return;
    if (fieldsHolder && *fieldsHolder)
        (*fieldsHolder)->FinishEditorState(*this);
    auto curveHolder = std::make_shared<std::unique_ptr<ActionModifyCurve>>(std::move(curve));
    CoronaFields* const fields = mpCoronaFields;
    PainterQtInterface* const painter = mpPainter;
    // Posted after the last edit's work, so the records see the finished edit.
    painter->Exec(
        [curveHolder, fieldsHolder, keysHolder, keyParameters, fields, painter] {
            std::unique_ptr<ActionModifyCurve> curveAction = std::move(*curveHolder);
            std::unique_ptr<ActionChangeCoronaFields> fieldsAction;
            if (fieldsHolder)
                fieldsAction = std::move(*fieldsHolder);
            if (fieldsAction && fields)
                fieldsAction->FinishFields(*fields);
            Actions* const actions = painter->GetActions();
            if (!actions)
                return;
            if (curveAction && curveAction->IsValid()) {
                // The curve action holds the keyframe change already.
                auto multi = std::make_unique<MultiAction>(ActionType::MULTIACTION);
                if (fieldsAction && fieldsAction->IsValid())
                    multi->AddAction(std::move(fieldsAction));
                multi->AddAction(std::move(curveAction));
                actions->Add(std::move(multi));
                return;
            }
            if (fieldsAction)
                actions->Add(std::move(fieldsAction));
            if (keysHolder)
                close_keyframes(painter, std::move(*keysHolder), keyParameters, {-1}, true);
        },
        "");
}

void CoronaFieldEditor::SetKeyframes()
{
    std::vector<std::shared_ptr<Parameter>> const parameters =
        KeyedParameters(AnimationManager::GetInstance()->mAllFields);
    EditFields([parameters] {
        for (std::shared_ptr<Parameter> const& parameter : parameters)
            AnimationManager::GetInstance()->SetKeyframeFromParameter(parameter.get());
    });
}

void CoronaFieldEditor::AddKeyframe()
{
    if (mpCoronaFields)
        SetKeyframes();
}

bool CoronaFieldEditor::RemoveKeyframes(int frame, bool dropCachedFrames)
{
    if (!mpCoronaFields)
        return false;
    AnimationManager* const animation = AnimationManager::GetInstance();
    int const f = frame == 0 ? animation->mCurrentFrame : frame;
    bool removed = false;
    std::vector<std::shared_ptr<Parameter>> const parameters = KeyedParameters(animation->mAllFields);
    // Four per field, the position first.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        AnimationManager::FrameRange const range = animation->RemoveKeyframe(parameters[i].get(), f);
        if (i % 4 != 0 || range.second <= 0)
            continue;
        removed = true;
        if (dropCachedFrames)
            animation->mFrameCache.RemoveFrames(range.first, range.second);
    }
    return removed;
}

// The fields as one box-edited object.

BoundingBox<float> CoronaFieldEditor::GetBoundingBox()
{
    BoundingBox<float> box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (!mpCoronaFields)
        return box;
    float const s = SampleFactor();
    for (int position : mSelected) {
        if (!IsActivePosition(position))
            continue;
        Coord2d<float> const p = HandlePoint(position, Mode::CENTRE);
        box.x0 = std::min(box.x0, p.x * s);
        box.y0 = std::min(box.y0, p.y * s);
        box.x1 = std::max(box.x1, p.x * s);
        box.y1 = std::max(box.y1, p.y * s);
    }
    return box;
}

BoundingBox<float> CoronaFieldEditor::GetBoundingBoxRotated(Coord2d<int> centre, bool centred, float angle)
{
    BoundingBox<float> box(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    if (!mpCoronaFields)
        return box;
    float const s = SampleFactor();
    float const c = std::cos(angle), sn = std::sin(angle);
    for (int position : mSelected) {
        if (!IsActivePosition(position))
            continue;
        Coord2d<float> const p = HandlePoint(position, Mode::CENTRE);
        float const dx = p.x * s - float(centre.x), dy = p.y * s - float(centre.y);
        float const x = dx * c - dy * sn, y = dx * sn + dy * c;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
    }
    if (centred && !mSelected.empty()) {
        float const mx = (box.x0 + box.x1) / 2, my = (box.y0 + box.y1) / 2;
        box = BoundingBox<float>(box.x0 - mx, box.y0 - my, box.x1 - mx, box.y1 - my);
    }
    return box;
}

void CoronaFieldEditor::MoveBy(Coord2d<float> delta)
{
    if (!mpCoronaFields || (delta.x == 0 && delta.y == 0))
        return;
    mChangedInGesture = true;
    float const s = SampleFactor();
    std::vector<FieldShares> selected;
    for (int position : mSelected)
        if (IsActivePosition(position))
            selected.emplace_back(mpCoronaFields->FieldAt(position));
    Coord2d<float> const d(delta.x / s, delta.y / s);
    PainterQtInterface* const painter = mpPainter;
    EditFields([selected, d, painter] {
        drop_current_frame(painter);
        for (FieldShares const& field : selected)
            if (ParameterCoord2f* const pos = field.Pos())
                field.SetPos(Coord2d<float>(pos->mValue.x + d.x, pos->mValue.y + d.y));
    });
    mFieldsModified = true;
}

void CoronaFieldEditor::RotateScale(float divisor, float angle, Coord2d<float> centre)
{
    if (!mpCoronaFields || (divisor == 1.0f && angle == 0.0f))
        return;
    mChangedInGesture = true;
    float const s = SampleFactor();
    Coord2d<float> const c(centre.x / s, centre.y / s);
    std::vector<FieldShares> selected;
    for (int position : mSelected)
        if (IsActivePosition(position))
            selected.emplace_back(mpCoronaFields->FieldAt(position));
    PainterQtInterface* const painter = mpPainter;
    EditFields([selected, c, divisor, angle, painter] {
        drop_current_frame(painter);
        if (divisor != 1.0f) {
            // The handles sit at the square roots: the stored values scale
            // with the square, so the handles scale like the positions.
            for (FieldShares const& field : selected) {
                if (ParameterCoord2f* const pos = field.Pos())
                    field.SetPos(Coord2d<float>(c.x + (pos->mValue.x - c.x) / divisor,
                                                c.y + (pos->mValue.y - c.y) / divisor));
                field.ScaleDistances(1.0f / (divisor * divisor));
            }
        }
        if (angle != 0.0f) {
            float const cs = std::cos(angle), sn = std::sin(angle);
            for (FieldShares const& field : selected) {
                if (ParameterCoord2f* const pos = field.Pos()) {
                    float const dx = pos->mValue.x - c.x, dy = pos->mValue.y - c.y;
                    field.SetPos(Coord2d<float>(c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs));
                }
            }
        }
    });
    mFieldsModified = true;
}

// The Corona render's quality.

void CoronaFieldEditor::EditFields(std::function<void()> const& edit)
{
    if (mpPainter)
        mpPainter->Exec(edit, "");
    else
        edit();
}

void CoronaFieldEditor::SwitchToInteractiveQuality()
{
    BrushCorona* const brush = mpPainter ? mpPainter->GetBrushCorona() : nullptr;
    if (!brush)
        return;
    brush->mHighQuality = false;
    brush->mAntiAliasing = false;
    if (auto* const frame = dynamic_cast<ImageOneFrameFloat*>(brush->mpImageOneFrame)) {
        frame->mAntiAliasing = false;
        frame->mPreview = true;
    }
}

void CoronaFieldEditor::RestoreFullQuality()
{
    if (!mpPainter)
        return;
    PainterQtInterface* const painter = mpPainter;
    // Decided on the painter thread, after the edits handed there before.
    painter->Exec(
        [painter] {
            BrushCorona* const brush = painter->GetBrushCorona();
            if (!brush || brush->mHighQuality)
                return;
            if (LayerManager* const layers = painter->GetLayerManager())
                if (auto* const corona = dynamic_cast<LayerCorona*>(layers->GetFirstLayerOfType(LayerType::CORONA)))
                    corona->mNeedsRedraw = true;
            if (!painter->IsRenderModeEnabled())
                return;
            Canvas* const canvas = painter->GetCanvas();
            bool const fullSize = !canvas || canvas->mSampleFactor == 1.0f;
            brush->mAntiAliasing = fullSize;
            if (auto* const frame = dynamic_cast<ImageOneFrameFloat*>(brush->mpImageOneFrame)) {
                frame->mAntiAliasing = fullSize;
                frame->mPreview = false;
            }
            brush->mHighQuality = true;
        },
        "");
}
