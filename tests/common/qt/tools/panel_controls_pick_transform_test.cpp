#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QPainter>

#include "common/painter/layers/transform_behaviour.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/transform_overlay.h"
#include "options_rig.h"

namespace {

// A 100 x 50 picture to place, drawing nothing.
class PlainBehaviour : public TransformBehaviour
{
public:
    void Draw(QPainter&, AffineTransformMapper const&, AffineTransformMapper const&) override {}
    float GetWidth() override { return 100; }
    float GetHeight() override { return 50; }
    QRect GetRect() override { return QRect(0, 0, 100, 50); }
    void Cancel() override {}
    void Confirm(AffineTransformMapper const&) override {}
    bool IsImageValid() const override { return true; }
    bool IsLayerTransform() const override { return true; }
};

struct TransformFrameRig
{
    TransformFrameRig()
    {
        overlay = new TransformOverlay(rig.canvas.get());
        rig.panel->SetTransformOverlay(overlay);
        rig.Start();
        overlay->Open(std::make_shared<PlainBehaviour>(), nullptr, AffineTransformMapper(), AffineTransformMapper());
        rig.Settle();
    }
    Spinbox* Box(char const* name) const { return rig.panel->GetFrame(ToolId::TRANSFORM)->findChild<Spinbox*>(name); }
    QDoubleSpinBox* Angle() const
    {
        return rig.panel->GetFrame(ToolId::TRANSFORM)->findChild<QDoubleSpinBox*>("spinboxAngle");
    }
    QAbstractButton* Button(char const* name) const
    {
        return rig.panel->GetFrame(ToolId::TRANSFORM)->findChild<QAbstractButton*>(name);
    }

    OptionsRig rig;
    TransformOverlay* overlay = nullptr;
};

} // namespace

TEST(ToolOptionsTransformFrame, TheFieldsShowTheOverlayAndATypedWidthIsKeptWhileTheOthersFollow)
{
    TransformFrameRig t;
    ASSERT_NE(t.Box("spinboxWidth"), nullptr);
    EXPECT_EQ(t.Box("spinboxWidth")->value(), 100);
    EXPECT_EQ(t.Box("spinboxHeight")->value(), 50);

    t.Box("spinboxWidth")->setValue(250);
    EXPECT_EQ(t.overlay->GetContentsSize().width(), 250);
    EXPECT_EQ(t.Box("spinboxWidth")->value(), 250);
    EXPECT_EQ(t.Box("spinboxHeight")->value(), t.overlay->GetContentsSize().height());
    EXPECT_EQ(t.Box("spinboxPosX")->value(), t.overlay->GetContentsPosition().x());

    // A change on the canvas reaches every field again.
    t.overlay->SetContentsX(30);
    EXPECT_EQ(t.Box("spinboxPosX")->value(), 30);
    t.overlay->SetContentsHeight(80);
    EXPECT_EQ(t.Box("spinboxHeight")->value(), 80);
}

TEST(ToolOptionsTransformFrame, AnglesBeyondAHalfTurnWrapIntoTheRange)
{
    TransformFrameRig t;
    struct Case
    {
        double typed, shown;
    };
    for (Case c : {Case{190, -170}, Case{-190, 170}, Case{45.5, 45.5}, Case{180, 180}}) {
        t.Angle()->setValue(c.typed);
        EXPECT_NEAR(t.Angle()->value(), c.shown, 1e-9) << c.typed;
        EXPECT_NEAR(std::remainder(t.overlay->GetContentsRotationAngle() - c.shown, 360.0), 0, 1e-6) << c.typed;
    }
}

TEST(ToolOptionsTransformFrame, TheFlipButtonsMirrorTheContentsAndSetNoField)
{
    TransformFrameRig t;
    t.Box("spinboxWidth")->setValue(120);
    int const x = t.Box("spinboxPosX")->value(), w = t.Box("spinboxWidth")->value();
    double const angle = t.Angle()->value();
    for (char const* name : {"buttonFlipHorizontal", "buttonFlipVertical"}) {
        AffineTransformParams const before = t.overlay->GetComposite();
        emit t.Button(name)->pressed();
        AffineTransformParams const after = t.overlay->GetComposite();
        EXPECT_NE(before.fx * before.fy, after.fx * after.fy) << name << " mirrored nothing";
        EXPECT_EQ(t.Box("spinboxPosX")->value(), x) << name;
        EXPECT_EQ(t.Box("spinboxWidth")->value(), w) << name;
        EXPECT_EQ(t.Angle()->value(), angle) << name;
    }
}

TEST(ToolOptionsPickColorFrame, StartsOnAllLayersAndCanvasWithOnePixelAndTheButtonsSetThePicker)
{
    OptionsRig rig;
    rig.canvas->Run([&] {
        Painter& p = *rig.painter;
        p.mpBrushPickColor = std::make_unique<BrushPickColor>(&p.mMouse, 64, 48, &p);
    });
    rig.Start();
    BrushPickColor* const picker = rig.painter->GetBrushPickColor();
    ASSERT_NE(picker, nullptr);
    QWidget* const frame = rig.panel->GetFrame(ToolId::PICK_COLOR);
    auto button = [frame](char const* name) { return frame->findChild<QAbstractButton*>(name); };
    EXPECT_TRUE(button("buttonPickColorCanvas")->isChecked());
    EXPECT_TRUE(button("radioButton1x1")->isChecked());
    EXPECT_EQ(picker->mPickSource.load(), 2);
    EXPECT_EQ(picker->mSampleSize.load(), 0);

    struct Case
    {
        char const* button;
        int source, size;
    };
    Case const cases[] = {{"buttonPickColorLayer", 0, 0},     {"radioButton5x5", 0, 2},
                          {"buttonPickColorAllLayers", 1, 2}, {"buttonPickColorAllLayers", 1, 2},
                          {"radioButton3x3", 1, 1},           {"buttonPickColorCanvas", 2, 1}};
    for (Case const& c : cases) {
        button(c.button)->click();
        EXPECT_TRUE(button(c.button)->isChecked()) << c.button;
        EXPECT_EQ(picker->mPickSource.load(), c.source) << c.button;
        EXPECT_EQ(picker->mSampleSize.load(), c.size) << c.button;
    }

    // The mix mode switched elsewhere shows on the button.
    QAbstractButton* const mix = button("buttonMixColor");
    rig.canvas->Run([&] {
        picker->mMixModeParameter.mValue = true;
        picker->mMixModeParameter.OnChange();
    });
    rig.Settle();
    EXPECT_TRUE(mix->isChecked());
    mix->click();
    EXPECT_FALSE(picker->mMixModeParameter.mValue);
}
