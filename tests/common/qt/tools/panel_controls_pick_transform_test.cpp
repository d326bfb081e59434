#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include "common/painter/layers/transform_behaviour.h"
#include "common/painter/tools/brush_pick_color.h"
#include "common/qt/toolkit/spinbox.h"
#include "common/qt/canvas/transform_overlay.h"
#include "options_rig.h"

#include <algorithm>
#include <string>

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
        // A missing picture would leave a blank button.
        EXPECT_FALSE(t.Button(name)->icon().pixmap(16).isNull()) << name;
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
        p.mArtwork.mpBrushPickColor = std::make_unique<BrushPickColor>(p.GetMouse(), 64, 48, &p);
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

namespace {

QBoxLayout* box_of(QWidget* frame, char const* name) { return frame->findChild<QBoxLayout*>(name); }

bool ends_with_spacer(QBoxLayout* box)
{
    return box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem();
}

bool starts_with_spacer(QBoxLayout* box) { return box->count() > 0 && box->itemAt(0)->spacerItem(); }

QSpacerItem* last_spacer_of(QBoxLayout* box) { return box->itemAt(box->count() - 1)->spacerItem(); }

// The panel at the width, its layouts settled.
void arrange(OptionsRig& rig, int width)
{
    rig.panel->setMinimumSize(0, 0);
    rig.panel->resize(width, 700);
    rig.Settle();
    rig.panel->layout()->activate();
    QCoreApplication::processEvents();
}

struct OrientationCase
{
    int width;
    LayoutOrientation::Enum orientation;
};

// A label is the given width, or as wide as its text where that needs more
// (a few pixels of rounding and margin allowed), and no wider outside a
// column.
void expect_label_width(QLabel* label, int width, bool vertical)
{
    int const text = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_GE(label->minimumWidth(), width) << label->objectName().toStdString();
    EXPECT_GE(label->minimumWidth(), text) << label->objectName().toStdString();
    EXPECT_LE(label->minimumWidth(), std::max(width, text + 4)) << label->objectName().toStdString();
    EXPECT_EQ(label->maximumWidth(), vertical ? 16777215 : label->minimumWidth()) << label->objectName().toStdString();
}

// Back and forth, so that an arrangement that piles up or loses spacers on a
// change shows.
OrientationCase const kOrientations[] = {
    {120, LayoutOrientation::VERTICAL},  {300, LayoutOrientation::TWO_ROWS}, {600, LayoutOrientation::HORIZONTAL},
    {120, LayoutOrientation::VERTICAL},  {600, LayoutOrientation::HORIZONTAL}, {300, LayoutOrientation::TWO_ROWS},
    {120, LayoutOrientation::VERTICAL},
};

} // namespace

TEST(ToolOptionsPickColorFrame, EachOrientationArrangesTheRowsAndSpacersAndChangingBackRestoresThem)
{
    OptionsRig rig;
    rig.Start();
    rig.panel->SelectTool(ToolId::PICK_COLOR);
    QWidget* const frame = rig.panel->GetFrame(ToolId::PICK_COLOR);
    ASSERT_FALSE(frame->isHidden());
    QBoxLayout* const top = box_of(frame, "verticalLayout_0");
    QBoxLayout* const sizeLabel = box_of(frame, "verticalLayoutSampleSize");
    QBoxLayout* const mix = box_of(frame, "horizontalLayout_0");
    QBoxLayout* const sample = box_of(frame, "horizontalLayout_1");
    ASSERT_TRUE(top && sizeLabel && mix && sample);
    auto widget = [frame](char const* name) { return frame->findChild<QWidget*>(name)->geometry(); };

    for (OrientationCase const& c : kOrientations) {
        SCOPED_TRACE(c.width);
        arrange(rig, c.width);
        ASSERT_EQ(rig.panel->GetLayoutOrientation(), c.orientation);
        bool const vertical = c.orientation == LayoutOrientation::VERTICAL;
        bool const horizontal = c.orientation == LayoutOrientation::HORIZONTAL;

        // The two rows and the sample size: stacked, in rows, or side by side.
        QRect const mixLabel = widget("labelMixColor"), mixButton = widget("buttonMixColor");
        QRect const sampleLabel = widget("labelSample"), layerButton = widget("buttonPickColorLayer");
        QRect const sizeText = widget("labelSampleSize"), radio = widget("radioButton1x1");
        if (vertical) {
            EXPECT_GE(mixButton.top(), mixLabel.bottom());
            EXPECT_GE(layerButton.top(), sampleLabel.bottom());
            EXPECT_GE(radio.top(), sizeText.bottom());
        } else {
            EXPECT_GE(mixButton.left(), mixLabel.right());
            EXPECT_GE(layerButton.left(), sampleLabel.right());
            EXPECT_GE(radio.left(), sizeText.right());
        }
        if (horizontal)
            EXPECT_GT(sizeText.left(), layerButton.right()) << "the sample size beside the rows";
        else
            EXPECT_GT(sizeText.top(), sampleLabel.bottom()) << "the sample size under the rows";

        // A gap of S(3) above the rows in a column only; a stretch after
        // them side by side only; the size label's stretch except in a column.
        EXPECT_EQ(top->count(), vertical || horizontal ? 3 : 2);
        EXPECT_EQ(starts_with_spacer(top), vertical);
        EXPECT_EQ(ends_with_spacer(top), horizontal);
        EXPECT_EQ(sizeLabel->count(), vertical ? 1 : 2);
        EXPECT_EQ(ends_with_spacer(sizeLabel), !vertical);

        QSizePolicy::Policy const grow = horizontal ? QSizePolicy::Fixed : QSizePolicy::MinimumExpanding;
        for (auto const& s : {std::make_pair(mix, 56), std::make_pair(sample, 6)}) {
            QSpacerItem* const spacer = last_spacer_of(s.first);
            ASSERT_NE(spacer, nullptr);
            EXPECT_EQ(spacer->sizeHint(), QSize(s.second, 0));
            EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), grow);
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        }
        for (QLabel* const label : frame->findChildren<QLabel*>())
            expect_label_width(label, 72, vertical);
    }
}

TEST(ToolOptionsTransformFrame, EachOrientationArrangesTheFieldsAndSpacersAndChangingBackRestoresThem)
{
    TransformFrameRig t;
    // As the window wires the overlay's opening.
    t.rig.panel->OnScalableImageStarted();
    t.rig.Settle();
    QWidget* const frame = t.rig.panel->GetFrame(ToolId::TRANSFORM);
    ASSERT_FALSE(frame->isHidden());
    QBoxLayout* const inner = box_of(frame, "verticalLayout_3");
    QBoxLayout* const flips = box_of(frame, "horizLayout_5");
    ASSERT_TRUE(inner && flips);
    auto widget = [frame](char const* name) { return frame->findChild<QWidget*>(name)->geometry(); };

    for (OrientationCase const& c : kOrientations) {
        SCOPED_TRACE(c.width);
        arrange(t.rig, c.width);
        ASSERT_EQ(t.rig.panel->GetLayoutOrientation(), c.orientation);
        bool const vertical = c.orientation == LayoutOrientation::VERTICAL;
        bool const horizontal = c.orientation == LayoutOrientation::HORIZONTAL;

        QRect const x = widget("spinboxPosX"), y = widget("spinboxPosY"), width = widget("spinboxWidth");
        QRect const labelX = widget("labelX"), flip = widget("buttonFlipVertical");
        if (vertical)
            EXPECT_GE(x.top(), labelX.bottom()) << "the field under its label";
        else
            EXPECT_GE(x.left(), labelX.right()) << "the field beside its label";
        EXPECT_GE(y.top(), x.bottom()) << "Y under X";
        if (horizontal) {
            EXPECT_GT(width.left(), x.right()) << "the size beside the position";
            EXPECT_GT(flip.left(), width.right()) << "the flips in the third group, beside the size";
        } else {
            EXPECT_GT(width.top(), y.bottom()) << "the size under the position";
        }

        for (char const* name : {"vertLayoutTransform_0", "vertLayoutTransform_1", "vertLayoutTransform_2"}) {
            QBoxLayout* const group = box_of(frame, name);
            EXPECT_EQ(group->count(), horizontal ? 3 : 2) << name;
            EXPECT_EQ(ends_with_spacer(group), horizontal) << name;
        }
        EXPECT_EQ(flips->contentsMargins(), QMargins(0, horizontal ? 2 : 6, 0, 0));
        QSpacerItem* const gap = inner->itemAt(0)->spacerItem();
        ASSERT_NE(gap, nullptr);
        EXPECT_EQ(gap->sizeHint(), QSize(20, vertical ? 9 : 7));
        EXPECT_EQ(gap->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        for (char const* name : {"horizLayout_0", "horizLayout_1", "horizLayout_2", "horizLayout_3", "horizLayout_4"}) {
            QSpacerItem* const spacer = last_spacer_of(box_of(frame, name));
            ASSERT_NE(spacer, nullptr) << name;
            EXPECT_EQ(spacer->sizeHint(), vertical ? QSize(0, 0) : QSize(20, 20)) << name;
            bool const grows = !vertical && std::string(name) == "horizLayout_4";
            EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), grows ? QSizePolicy::Expanding : QSizePolicy::Fixed)
                << name;
            EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Fixed) << name;
        }
        for (QLabel* const label : frame->findChildren<QLabel*>())
            expect_label_width(label, 50, vertical);
    }
}

namespace {

// The warnings Qt writes while it lives, the previous handler put back after.
class WarningCapture
{
public:
    WarningCapture() { mPrevious = qInstallMessageHandler(&WarningCapture::Handle); }
    ~WarningCapture() { qInstallMessageHandler(mPrevious); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handle(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            Lines() << text;
    }
    QtMessageHandler mPrevious = nullptr;
};

} // namespace

// The on_ slots of the panel were connected by hand to controls built after
// the form's pass that connects slots by name, which found none of them and
// wrote a warning for each at every start. (The slots still run, once each:
// the frames' other tests click the controls; a flip connected twice would
// undo itself.)
TEST(ToolOptionsPanel, TheFormConnectsItsNamedSlotsWithoutAWarning)
{
    WarningCapture::Lines().clear();
    QStringList warnings;
    {
        WarningCapture const capture;
        TransformFrameRig t;
        warnings = WarningCapture::Lines();
    }
    for (QString const& line : warnings)
        EXPECT_FALSE(line.contains("connectSlotsByName")) << line.toStdString();
}

// The three source buttons showed as blank squares: the pictures they name
// were not shipped. Each shows its picture and names its source; the labels
// show their whole text in every arrangement of the panel ("Sample Size:"
// was cut off at the width the arrangement gives labels).
TEST(ToolOptionsPickColorFrame, TheSourceButtonsShowTheirPicturesAndNamesAndNoLabelIsCutOff)
{
    OptionsRig rig;
    rig.Start();
    rig.panel->SelectTool(ToolId::PICK_COLOR);
    QWidget* const frame = rig.panel->GetFrame(ToolId::PICK_COLOR);
    struct Button
    {
        char const* name;
        char const* picture;
        char const* tooltip;
    };
    Button const buttons[] = {
        {"buttonPickColorLayer", ":/icons/final/hires/pick-layer.png", "Current Layer"},
        {"buttonPickColorAllLayers", ":/icons/final/hires/pick-layers.png", "All Layers"},
        {"buttonPickColorCanvas", ":/icons/final/hires/pick-paper.png", "All Layers and Canvas"},
        {"buttonMixColor", ":/icons/final/hires/vel-mix-color.png", "Mix Color (X)"},
    };
    QImage previous;
    for (Button const& b : buttons) {
        QAbstractButton* const button = frame->findChild<QAbstractButton*>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QString(b.tooltip)) << b.name;
        QImage const picture(b.picture);
        ASSERT_FALSE(picture.isNull()) << b.picture;
        EXPECT_FALSE(button->icon().availableSizes().isEmpty()) << b.name;
        QImage const shown = button->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                opaque += qAlpha(shown.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 20) << b.name << " shows next to nothing";
        EXPECT_NE(shown, previous) << b.name << " looks like the button before it";
        previous = shown;
    }

    for (OrientationCase const& c : kOrientations) {
        SCOPED_TRACE(c.width);
        arrange(rig, c.width);
        for (QLabel* const label : frame->findChildren<QLabel*>())
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\"";
    }
}

