#include "common/qt/canvas_rig.h"

#include "common/core/angles.h"
#include "common/core/dpi_manager.h"
#include "common/painter/layers/canvas.h"
#include "common/painter/layers/transform_behaviour.h"
#include "common/painter/painter_aquarelle.h"
#include "common/painter/viewport/viewport.h"
#include "common/qt/canvas/glwidget.h"
#include "common/qt/canvas/touch_gestures.h"
#include "common/qt/canvas/transform_overlay.h"
#include "parameters/exec_in_thread.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <memory>

namespace {

// Content of a given size that records what the overlay asks of it. Its
// Cancel, like a real behaviour's, posts work that keeps it alive.
class TestBehaviour : public TransformBehaviour
{
public:
    TestBehaviour(int width, int height, bool layer = true, bool valid = true)
        : mWidth(width)
        , mHeight(height)
        , mLayer(layer)
        , mValid(valid)
    {
    }
    void Draw(QPainter&, AffineTransformMapper const&, AffineTransformMapper const&) override { ++mDraws; }
    float GetWidth() override { return float(mWidth); }
    float GetHeight() override { return float(mHeight); }
    QRect GetRect() override { return QRect(0, 0, mWidth, mHeight); }
    void Cancel() override
    {
        ++mCancels;
        std::shared_ptr<TransformBehaviour> self = shared_from_this();
        exec_in_thread(QThread::currentThread(), [self] { static_cast<TestBehaviour*>(self.get())->mWorkRan = true; },
                       false, "");
    }
    void Confirm(AffineTransformMapper const& m) override
    {
        ++mConfirms;
        mConfirmed = m;
    }
    bool IsImageValid() const override { return mValid; }
    bool IsLayerTransform() const override { return mLayer; }

    int mWidth;
    int mHeight;
    bool mLayer;
    bool mValid;
    int mDraws = 0;
    int mCancels = 0;
    int mConfirms = 0;
    bool mWorkRan = false;
    AffineTransformMapper mConfirmed;
};

// A shown canvas widget over a 1000 x 800 artwork, with its overlay.
struct OverlayRig
{
    OverlayRig()
    {
        widget = make_canvas([](PainterAquarelle* p, bool fallback) {
            if (fallback)
                p->SetupPainterCore(100, 100);
            else
                p->SetupPainterCore(1000, 800);
        });
        widget->resize(1000, 800);
        widget->show();
        EXPECT_TRUE(process_events_until([&] { return widget->IsCoreInitialized(); }, 60000));
        painter = widget->GetPainter();
        viewport = painter->GetViewport();
        EXPECT_TRUE(process_events_until(
            [&] {
                bool sized = false;
                run_on_thread(viewport->thread(), [&] { sized = viewport->mWidth == 1000 && viewport->mHeight == 800; });
                return sized;
            },
            60000));
        overlay = widget->GetTransformOverlay();
    }

    std::shared_ptr<TestBehaviour> Open(int width, int height, bool layer = true)
    {
        auto b = std::make_shared<TestBehaviour>(width, height, layer);
        Viewport::Transforms const t = viewport->GetTransforms();
        overlay->Open(b, viewport, t.forward, t.inverse);
        return b;
    }

    // A layer content of the size, its top-left corner at canvas (x, y).
    std::shared_ptr<TestBehaviour> OpenAt(int width, int height, int x, int y)
    {
        auto b = Open(width, height);
        overlay->SetContentsX(x);
        overlay->SetContentsY(y);
        return b;
    }

    QPointF ToView(QPointF canvas) const
    {
        AffineTransformMapper const& v = overlay->mViewMapper;
        return QPointF(v.m11 * canvas.x() + v.m21 * canvas.y() + v.dx, v.m12 * canvas.x() + v.m22 * canvas.y() + v.dy);
    }

    OverlayHit HitAtView(QPointF view)
    {
        AffineTransformParams const k = overlay->GetComposite();
        return overlay->HitTest(AffineTransformMapper::Forward(k), AffineTransformMapper::Inverse(k),
                                overlay->mViewMapper, overlay->mInverseViewMapper, view.x(), view.y());
    }

    void Press(QPointF canvas)
    {
        QPointF const v = ToView(canvas);
        overlay->mPointerPos = v;
        overlay->StartDrag(v.x(), v.y(), canvas.x(), canvas.y());
    }
    void DragTo(QPointF canvas, bool shift = false, bool alt = false)
    {
        QPointF const v = ToView(canvas);
        overlay->mPointerPos = v;
        overlay->Drag(v.x(), v.y(), canvas.x(), canvas.y(), shift, alt);
    }
    void Release()
    {
        overlay->ResetDrag();
        overlay->mpSnapHandler->ClearGuides();
    }

    std::unique_ptr<GLWidget> widget;
    PainterAquarelle* painter = nullptr;
    Viewport* viewport = nullptr;
    TransformOverlay* overlay = nullptr;
};

TEST(TransformOverlay, APictureIsFittedIntoTheCanvas)
{
    OverlayRig rig;
    struct Case
    {
        int w, h;
        QSize size;
        QPoint position;
    };
    Case const cases[] = {
        {4000, 2000, {1000, 500}, {0, 150}},
        {100, 50, {100, 50}, {450, 375}},
        {1000, 4000, {200, 800}, {400, 0}},
        {1000, 800, {1000, 800}, {0, 0}},
    };
    for (Case const& c : cases) {
        rig.Open(c.w, c.h, false);
        EXPECT_EQ(rig.overlay->GetBehaviourKind(), 2);
        EXPECT_EQ(rig.overlay->GetContentsSize(), c.size) << c.w << " x " << c.h;
        EXPECT_EQ(rig.overlay->GetContentsPosition(), c.position) << c.w << " x " << c.h;
    }
    rig.Open(1000, 800, false);
    EXPECT_DOUBLE_EQ(rig.overlay->mContentParams.sx, 1.0);
    EXPECT_DOUBLE_EQ(rig.overlay->mContentParams.sy, 1.0);
}

TEST(TransformOverlay, HitRadiusIsSixteenViewPixelsAndTiesGoToTheEarlierHandle)
{
    OverlayRig rig;
    ASSERT_EQ(DpiManager::GetInstance().GetCurrentDpi(), 72);
    rig.OpenAt(300, 200, 300, 300);
    QPointF const corner = rig.ToView(QPointF(300, 300));
    QPointF const topEdge = rig.ToView(QPointF(450, 300));
    struct Case
    {
        QPointF view;
        OverlayDragMode mode;
    };
    Case const cases[] = {
        {corner + QPointF(-16, 0), OverlayDragMode::ROTATE},
        {corner + QPointF(-15.9, 0), OverlayDragMode::SCALE_FDIAG},
        {corner + QPointF(0, -15.9), OverlayDragMode::SCALE_FDIAG},
        {topEdge + QPointF(0, -15.9), OverlayDragMode::SCALE_VER},
        {rig.ToView(QPointF(450, 400)), OverlayDragMode::MOVE},           // the centre handle
        {rig.ToView(QPointF(350, 350)), OverlayDragMode::MOVE},           // inside
        {rig.ToView(QPointF(375, 300)), OverlayDragMode::ROTATE},         // on the border, away from handles
        {rig.ToView(QPointF(700, 700)), OverlayDragMode::ROTATE},
    };
    for (Case const& c : cases)
        EXPECT_EQ(int(rig.HitAtView(c.view).mode), int(c.mode)) << c.view.x() << " " << c.view.y();

    // A content small in the view: halfway between the top-left corner and
    // the top edge handle, both in reach, the corner wins.
    rig.OpenAt(20, 20, 300, 300);
    QPointF const a = rig.ToView(QPointF(300, 300));
    QPointF const b = rig.ToView(QPointF(310, 300));
    ASSERT_LT(b.x() - a.x(), 32.0);
    EXPECT_EQ(int(rig.HitAtView((a + b) / 2).mode), int(OverlayDragMode::SCALE_FDIAG));
}

TEST(TransformOverlay, NumericEntryReadsBack)
{
    OverlayRig rig;
    rig.OpenAt(100, 50, 400, 300);
    rig.overlay->SetContentsRotationAngle(270);
    EXPECT_NEAR(rig.overlay->GetContentsRotationAngle(), -90.0, 1e-9);
    for (double angle : {0.0, 30.0, 135.0, 270.0}) {
        rig.overlay->SetContentsRotationAngle(angle);
        rig.overlay->SetContentsX(123);
        rig.overlay->SetContentsY(-45);
        EXPECT_EQ(rig.overlay->GetContentsPosition(), QPoint(123, -45)) << angle;
    }
    rig.overlay->SetContentsWidth(300);
    rig.overlay->SetContentsHeight(25);
    rig.overlay->Flip(1);
    EXPECT_EQ(rig.overlay->GetContentsSize(), QSize(300, 25));
    rig.overlay->Flip(3);
    EXPECT_EQ(rig.overlay->GetContentsSize(), QSize(300, 25));
}

TEST(TransformOverlay, EveryChangeOfTheTransformIsAnnounced)
{
    OverlayRig rig;
    rig.OpenAt(100, 50, 400, 300);
    int told = 0;
    rig.overlay->AddOnContentsChangedCallback(QThread::currentThread(), [&] { ++told; });
    using Step = std::function<void(TransformOverlay&)>;
    Step const steps[] = {
        [](TransformOverlay& o) { o.SetContentsX(10); },
        [](TransformOverlay& o) { o.SetContentsY(10); },
        [](TransformOverlay& o) { o.SetContentsWidth(50); },
        [](TransformOverlay& o) { o.SetContentsHeight(50); },
        [](TransformOverlay& o) { o.SetContentsRotationAngle(10); },
        [](TransformOverlay& o) { o.Flip(1); },
    };
    int expected = 0;
    for (Step const& step : steps) {
        step(*rig.overlay);
        EXPECT_EQ(told, ++expected);
    }
    rig.Press(QPointF(440, 310));
    rig.DragTo(QPointF(445, 312));
    EXPECT_EQ(told, ++expected);
}

TEST(TransformOverlay, TheButtonBarSitsAtTheBottomCentre)
{
    OverlayRig rig;
    rig.Open(100, 50);
    QWidget* const bar = rig.overlay->mpScalableImageControls;
    EXPECT_EQ(bar->objectName(), "mpScalableImageControls");
    EXPECT_EQ(bar->geometry(), QRect(500 - 75, 800 - 26, 150, 26));
    auto buttons = bar->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Ok");
    EXPECT_EQ(buttons[1]->text(), "Cancel");

    DpiManager& dpi = DpiManager::GetInstance();
    float const multiplier = dpi.GetDpiMultiplier();
    dpi.SetDpiMultiplier(2.0f);
    EXPECT_TRUE(process_events_until([&] { return bar->geometry() == QRect(500 - 150, 800 - 52, 300, 52); }));
    dpi.SetDpiMultiplier(multiplier);
    EXPECT_TRUE(process_events_until([&] { return bar->geometry() == QRect(425, 774, 150, 26); }));
}

TEST(TransformOverlayDrag, ScalingFollowsThePointerAndMirrorsAcrossTheAnchor)
{
    // Content 100 pixels wide at (400, 300): its right edge handle at canvas
    // x 500, the left edge (the anchor) at 400, the centre at 450.
    struct Step
    {
        double x;
        bool alt;
        double sx;
        double fx;
    };
    Step const steps[] = {
        {450, false, 0.5, 1},
        {350, false, 0.5, -1},
        {460, false, 0.6, 1},
        {400, false, 9.999999747378752e-06, 1},
    };
    OverlayRig rig;
    rig.OpenAt(100, 50, 400, 300);
    rig.Press(QPointF(500, 325));
    ASSERT_EQ(int(rig.overlay->mDragMode), int(OverlayDragMode::SCALE_HOR));
    for (Step const& s : steps) {
        rig.DragTo(QPointF(s.x, 325));
        AffineTransformParams const& p = rig.overlay->mContentParams;
        EXPECT_DOUBLE_EQ(p.sx, s.sx) << s.x;
        EXPECT_EQ(p.fx, s.fx) << s.x;
        EXPECT_DOUBLE_EQ(p.sy, 1.0) << s.x;
        // The left edge, the anchor, stays where it was.
        EXPECT_NEAR(p.GetQTransform(0).map(QPointF(0, 25)).x(), 400, 1e-6) << s.x;
        EXPECT_GT(p.sx, 0.0);
    }
    rig.Release();

    // With Alt the centre stays: 25 right of it halves the width.
    rig.OpenAt(100, 50, 400, 300);
    rig.Press(QPointF(500, 325));
    rig.DragTo(QPointF(475, 325), false, true);
    EXPECT_DOUBLE_EQ(rig.overlay->mContentParams.sx, 0.5);
    EXPECT_NEAR(rig.overlay->GetContentsPosition().x(), 425, 1e-9);
    rig.Release();
}

TEST(TransformOverlayDrag, ShiftRotationLandsOnMultiplesOf45Degrees)
{
    OverlayRig rig;
    rig.OpenAt(100, 100, 400, 300);
    // The centre at canvas (450, 350); the press straight right of it.
    rig.Press(QPointF(600, 350));
    ASSERT_EQ(int(rig.overlay->mDragMode), int(OverlayDragMode::ROTATE));
    struct Step
    {
        double degrees; // the pointer's angle around the centre
        double expected;
    };
    Step const steps[] = {{10, 0}, {30, 45}, {22.6, 45}, {-22.4, 0}, {100, 90}, {-120, -135}};
    for (Step const& s : steps) {
        double const a = s.degrees * M_PI / 180;
        rig.DragTo(QPointF(450 + 150 * std::cos(a), 350 + 150 * std::sin(a)), true);
        EXPECT_NEAR(rig.overlay->mContentParams.angle, s.expected, 1e-9) << s.degrees;
    }
    // Without Shift the content follows the pointer.
    rig.DragTo(QPointF(450 + 150 * std::cos(0.5), 350 + 150 * std::sin(0.5)));
    EXPECT_NEAR(rig.overlay->mContentParams.angle, 0.5 * 180 / M_PI, 1e-3);
}

TEST(TransformOverlayDrag, MovingKeepsWholePixelsOnlyForUnscaledSquareContent)
{
    struct Case
    {
        double angle;
        double scale;
        bool whole;
    };
    for (Case c : {Case{0, 1, true}, Case{90, 1, true}, Case{30, 1, false}, Case{0, 0.5, false}}) {
        OverlayRig rig;
        rig.OpenAt(100, 100, 400, 300);
        rig.overlay->mContentParams.angle = c.angle;
        rig.overlay->mContentParams.sx = rig.overlay->mContentParams.sy = c.scale;
        QPointF const inside = rig.overlay->GetComposite().GetQTransform(0).map(QPointF(30, 30));
        rig.Press(inside);
        ASSERT_EQ(int(rig.overlay->mDragMode), int(OverlayDragMode::MOVE));
        rig.DragTo(inside + QPointF(11.3, 7.6));
        AffineTransformParams const& p = rig.overlay->mContentParams;
        bool const whole = p.tx == std::round(p.tx) && p.ty == std::round(p.ty);
        EXPECT_EQ(whole, c.whole) << c.angle << " " << c.scale;
        rig.Release();
    }
}

TEST(TransformOverlayDrag, WhatEachDragSnaps)
{
    OverlayRig rig;
    rig.OpenAt(100, 100, 400, 300);
    struct Case
    {
        QPointF press;
        OverlayDragMode mode;
        std::size_t objects;
    };
    Case const cases[] = {
        {{500, 350}, OverlayDragMode::SCALE_HOR, 1},
        {{400, 300}, OverlayDragMode::SCALE_FDIAG, 1},
        {{430, 330}, OverlayDragMode::MOVE, 5},
        {{700, 700}, OverlayDragMode::ROTATE, 0},
    };
    for (Case const& c : cases) {
        rig.Press(c.press);
        EXPECT_EQ(int(rig.overlay->mDragMode), int(c.mode));
        EXPECT_EQ(rig.overlay->mpSnapHandler->GetSnappedObjects().size(), c.objects) << int(c.mode);
        rig.Release();
    }
}

TEST(TransformOverlayDrag, TwoFingersSnapTheTotalAngleWithinOneDegree)
{
    struct Case
    {
        double degrees;
        double expected;
    };
    for (Case c : {Case{89.5, 90}, Case{88.5, 88.5}, Case{0.8, 0}, Case{-1.5, -1.5}}) {
        OverlayRig rig;
        rig.OpenAt(100, 100, 400, 300);
        TwoFingerTransformGesture g;
        QPointF const centre = rig.ToView(QPointF(450, 350));
        double const a = c.degrees * M_PI / 180;
        g.mStartLine = QLineF(centre - QPointF(50, 0), centre + QPointF(50, 0));
        g.mCurrentLine = QLineF(centre - QPointF(50 * std::cos(a), 50 * std::sin(a)),
                                centre + QPointF(50 * std::cos(a), 50 * std::sin(a)));
        g.mFinished = false;
        rig.overlay->OnTwoFingerGesture(&g);
        EXPECT_NEAR(rig.overlay->GetContentsRotationAngle(), c.expected, 1e-6) << c.degrees;
        EXPECT_EQ(rig.overlay->mContentParams.angle, 0.0);

        // The end merges the gesture into the edited transform.
        g.mFinished = true;
        rig.overlay->OnTwoFingerGesture(&g);
        EXPECT_NEAR(normalize_angle_180(rig.overlay->mContentParams.angle), c.expected, 1e-6) << c.degrees;
        EXPECT_EQ(rig.overlay->mGestureParams.angle, 0.0);
        EXPECT_EQ(rig.overlay->mGestureParams.sx, 1.0);
    }
}

TEST(TransformOverlayDrag, APinchTurnsAndScalesAboutItsCentreOnTheCanvas)
{
    OverlayRig rig;
    rig.OpenAt(100, 100, 400, 300);
    // The fingers' centre over the content's centre, in screen coordinates.
    QPointF const centre = rig.ToView(QPointF(450, 350)) + QPointF(rig.overlay->mapToGlobal(QPoint(0, 0)));
    QPinchGesture g;
    g.setCenterPoint(centre);
    g.setLastRotationAngle(0);
    g.setRotationAngle(90);
    g.setScaleFactor(2);
    g.setChangeFlags(QPinchGesture::RotationAngleChanged | QPinchGesture::ScaleFactorChanged);
    rig.overlay->OnPinchGesture(&g);
    QPointF const stays = rig.overlay->GetComposite().GetQTransform(0).map(QPointF(50, 50));
    EXPECT_NEAR(stays.x(), 450, 1e-3);
    EXPECT_NEAR(stays.y(), 350, 1e-3);
    EXPECT_NEAR(rig.overlay->GetContentsRotationAngle(), 90, 1e-6);
    EXPECT_EQ(rig.overlay->GetContentsSize(), QSize(200, 200));
    EXPECT_EQ(rig.overlay->mContentParams.angle, 0.0) << "the gesture's change stays apart until it ends";
}

TEST(TransformOverlay, OpeningOverAnOpenBehaviourCancelsItAndKeepsItForItsPostedWork)
{
    OverlayRig rig;
    QSignalSpy canceled(rig.overlay, &TransformOverlay::Canceled);
    std::weak_ptr<TestBehaviour> first = rig.Open(100, 50);
    ASSERT_FALSE(first.expired());
    EXPECT_TRUE(rig.painter->IsTransformOverlayVisible());

    std::weak_ptr<TestBehaviour> second = rig.Open(60, 40);
    EXPECT_EQ(first.lock()->mCancels, 1);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(rig.overlay->mpBehaviour, second.lock());
    EXPECT_TRUE(rig.overlay->IsOpen());
    EXPECT_TRUE(rig.painter->IsTransformOverlayVisible());
    // Its work posted from Cancel has not run yet: it is still alive, and
    // goes once that work has run.
    EXPECT_FALSE(first.lock()->mWorkRan);
    EXPECT_TRUE(process_events_until([&] { return first.expired(); }));
}

TEST(TransformOverlay, AFinishedBehaviourIsNeverCancelledLater)
{
    OverlayRig rig;
    QSignalSpy confirmed(rig.overlay, &TransformOverlay::Confirmed);
    QSignalSpy canceled(rig.overlay, &TransformOverlay::Canceled);
    std::shared_ptr<TestBehaviour> b = rig.OpenAt(100, 50, 30, 40);
    rig.overlay->Confirm();
    EXPECT_EQ(b->mConfirms, 1);
    EXPECT_DOUBLE_EQ(b->mConfirmed.dx, 30.0);
    EXPECT_DOUBLE_EQ(b->mConfirmed.dy, 40.0);
    EXPECT_FALSE(rig.overlay->IsOpen());
    EXPECT_FALSE(rig.painter->IsTransformOverlayVisible());
    EXPECT_EQ(rig.overlay->GetBehaviourKind(), 0);

    // Hidden: Confirm does nothing; Cancel still tells, but cancels nothing.
    rig.overlay->Confirm();
    rig.overlay->Cancel();
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_EQ(b->mConfirms, 1);
    EXPECT_EQ(b->mCancels, 0);
}

TEST(TransformOverlay, AnInvalidBehaviourActsAsCancel)
{
    OverlayRig rig;
    QSignalSpy canceled(rig.overlay, &TransformOverlay::Canceled);
    std::shared_ptr<TestBehaviour> open = rig.Open(100, 50);
    auto invalid = std::make_shared<TestBehaviour>(0, 0, true, false);
    Viewport::Transforms const t = rig.viewport->GetTransforms();
    rig.overlay->Open(invalid, rig.viewport, t.forward, t.inverse);
    EXPECT_EQ(open->mCancels, 1);
    EXPECT_EQ(invalid->mCancels, 0);
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_FALSE(rig.overlay->IsOpen());
    EXPECT_EQ(rig.overlay->mpBehaviour, nullptr);
}

TEST(TransformOverlay, OpenFromAnotherThreadRunsOnTheOverlaysThread)
{
    OverlayRig rig;
    auto b = std::make_shared<TestBehaviour>(100, 50);
    Viewport::Transforms const t = rig.viewport->GetTransforms();
    run_on_thread(rig.viewport->thread(), [&] { rig.overlay->Open(b, rig.viewport, t.forward, t.inverse); });
    EXPECT_TRUE(process_events_until([&] { return rig.overlay->IsOpen(); }));
    EXPECT_EQ(rig.overlay->mpBehaviour, b);
}

TEST(TransformOverlay, KeysConfirmAndCancel)
{
    struct Case
    {
        int key;
        bool autoRepeat;
        bool used;
        int confirms;
        int cancels;
    };
    Case const cases[] = {
        {Qt::Key_Escape, false, true, 0, 1},
        {Qt::Key_Return, false, true, 1, 0},
        {Qt::Key_Enter, false, true, 1, 0},
        {Qt::Key_Return, true, false, 0, 0},
        {Qt::Key_A, false, false, 0, 0},
    };
    OverlayRig rig;
    for (Case const& c : cases) {
        std::shared_ptr<TestBehaviour> b = rig.Open(100, 50);
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), c.autoRepeat);
        EXPECT_EQ(rig.overlay->HandleKeyPress(&press), c.used) << c.key;
        EXPECT_EQ(b->mConfirms, c.confirms) << c.key;
        EXPECT_EQ(b->mCancels, c.cancels) << c.key;
    }
    // The transform tool's confirmation reaches the overlay.
    std::shared_ptr<TestBehaviour> b = rig.Open(100, 50);
    rig.widget->ConfirmTransform();
    EXPECT_EQ(b->mConfirms, 1);
}

TEST(TransformOverlay, ModifierKeysDuringADragRestartFromThePress)
{
    OverlayRig rig;
    rig.OpenAt(100, 50, 400, 300);
    rig.Press(QPointF(500, 325));
    rig.DragTo(QPointF(350, 325)); // mirrored about the left edge
    ASSERT_EQ(rig.overlay->mContentParams.fx, -1.0);
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(rig.overlay->HandleKeyPress(&alt));
    // Centred now, from the press: 100 left of the centre 450 is a mirrored
    // double width.
    EXPECT_TRUE(rig.overlay->mAltHeld);
    EXPECT_DOUBLE_EQ(rig.overlay->mContentParams.sx, 2.0);
    EXPECT_EQ(rig.overlay->mContentParams.fx, -1.0);
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(rig.overlay->HandleKeyRelease(&altUp));
    EXPECT_FALSE(rig.overlay->mAltHeld);
    EXPECT_DOUBLE_EQ(rig.overlay->mContentParams.sx, 0.5);
    EXPECT_EQ(rig.overlay->mContentParams.fx, -1.0);
    rig.Release();
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_FALSE(rig.overlay->HandleKeyRelease(&shiftUp));
}

TEST(TransformOverlay, WhileOpenTheCanvasKeepsOnlyTheRightButton)
{
    OverlayRig rig;
    rig.Open(100, 50);
    struct Case
    {
        Qt::MouseButton button;
        bool reaches;
    };
    for (Case c : {Case{Qt::LeftButton, false}, Case{Qt::RightButton, true}}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), c.button, c.button, Qt::NoModifier);
        QApplication::sendEvent(rig.widget.get(), &press);
        EXPECT_EQ(rig.widget->IsMousePressed(), c.reaches) << c.button;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), c.button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rig.widget.get(), &release);
    }
}

} // namespace
