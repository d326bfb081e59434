#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QListWidget>
#include <QSlider>

#include <atomic>
#include <set>

#include "common/qt/toolkit/list_widget.h"
#include "common/qt/toolkit/spinbox.h"
#include "crafted_png.h"
#include "options_rig.h"
#include "parameters/parameter_string.h"
#include "test_support.h"

namespace {

// The frame layout's first section's leading spacing: the arrangement
// makes it anew each time it runs.
QLayoutItem* arrangement_mark(PanelControls* panel, ToolId::Enum tool)
{
    QWidget* const frame = panel->GetFrame(tool);
    auto* const section = frame ? qobject_cast<QBoxLayout*>(frame->layout()->itemAt(0)->layout()) : nullptr;
    return section ? section->itemAt(0) : nullptr;
}

std::set<QString> names_of_spinboxes(QWidget* frame)
{
    std::set<QString> names;
    for (Spinbox* const box : frame->findChildren<Spinbox*>())
        names.insert(box->objectName());
    return names;
}

// The watercolour tools and their rows: the spin boxes and check boxes
// each frame holds, and whether it ends with a texture list.
struct FrameRow
{
    ToolId::Enum tool;
    std::set<QString> spinboxes;
    char const* checkbox;
    bool textures;
};

std::vector<FrameRow> const& frame_rows()
{
    static std::vector<FrameRow> const rows = {
        {ToolId::AQUARELLE_PAINT_WATERCOLOR, {"spinboxSize", "spinboxPressure", "spinboxLoading", "spinboxWater"}, "", true},
        {ToolId::AQUARELLE_PAINT_ACRYLIC, {"spinboxSize", "spinboxPressure", "spinboxLoading", "spinboxWater"}, "", true},
        {ToolId::AQUARELLE_PAINT_INK, {"spinboxSize", "spinboxPressure", "spinboxWater"}, "", true},
        {ToolId::AQUARELLE_PAINT_PENCIL, {"spinboxSize", "spinboxPressure"}, "", true},
        {ToolId::AQUARELLE_PAINT_PASTEL, {"spinboxSize", "spinboxPressure"}, "", true},
        {ToolId::AQUARELLE_PAINT_MARKER, {"spinboxSize", "spinboxPressure"}, "", true},
        {ToolId::AQUARELLE_PAINT_AIRBRUSH, {"spinboxSize", "spinboxPressure"}, "", true},
        {ToolId::AQUARELLE_SMUDGE, {"spinboxSize", "spinboxPressure"}, "checkboxSmearAll", true},
        {ToolId::AQUARELLE_ERASER, {"spinboxSize", "spinboxPressure", "spinboxSoftness"}, "checkboxLayerWet", true},
        {ToolId::AQUARELLE_BLEND, {"spinboxSize", "spinboxPressure"}, "", true},
        {ToolId::AQUARELLE_BLOW, {"spinboxSize"}, "", false},
        {ToolId::AQUARELLE_WET, {"spinboxSize", "spinboxWater"}, "", false},
        {ToolId::AQUARELLE_DRY, {"spinboxSize", "spinboxAbsorbency"}, "checkboxLayerWet", false},
    };
    return rows;
}

bool save_picture(QString const& path, QSize size, QColor corner, QColor rest)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(rest);
    for (int y = 0; y < std::min(40, size.height()); ++y)
        for (int x = 0; x < std::min(40, size.width()); ++x)
            image.setPixelColor(x, y, corner);
    return image.save(path, "PNG");
}

QStringList listed_names(QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << QFileInfo(list->item(i)->data(Qt::UserRole).toString()).fileName();
    return names;
}

} // namespace

TEST(ToolOptionsPanel, EachWatercolourToolHasItsFrameWithItsRowsRangesAndTextureList)
{
    OptionsRig rig;
    rig.Start();
    for (FrameRow const& row : frame_rows()) {
        SCOPED_TRACE(Tool(row.tool).GetIdName().toStdString());
        QWidget* const frame = rig.panel->GetFrame(row.tool);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->objectName(), "FRAME_" + Tool(row.tool).GetIdName());
        EXPECT_EQ(names_of_spinboxes(frame), row.spinboxes);
        for (Spinbox* const box : frame->findChildren<Spinbox*>()) {
            // The eraser's softness alone goes down to 0.
            EXPECT_EQ(box->minimum(), box->objectName() == "spinboxSoftness" ? 0 : 1) << box->objectName().toStdString();
            EXPECT_EQ(box->maximum(), 100);
            QString const row_name = box->objectName().mid(7);
            EXPECT_NE(frame->findChild<QLabel*>("label" + row_name), nullptr) << row_name.toStdString();
        }
        EXPECT_EQ(int(frame->findChildren<QSlider*>("sliderParameter").size()), int(row.spinboxes.size()));
        QList<QCheckBox*> const boxes = frame->findChildren<QCheckBox*>();
        if (*row.checkbox) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0]->objectName(), row.checkbox);
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
        EXPECT_EQ(rig.panel->GetTextureList(row.tool) != nullptr, row.textures);
        bool const loading =
            row.tool == ToolId::AQUARELLE_PAINT_WATERCOLOR || row.tool == ToolId::AQUARELLE_PAINT_ACRYLIC;
        EXPECT_EQ(frame->findChild<QAbstractButton*>("buttonDirty") != nullptr, loading);
    }
    // The picker's and the transform tool's frames are the form's.
    EXPECT_EQ(rig.panel->GetFrame(ToolId::PICK_COLOR)->objectName(), "framePickColor");
    EXPECT_EQ(rig.panel->GetFrame(ToolId::TRANSFORM)->objectName(), "frameTransform");
    for (ToolId::Enum const none : {ToolId::NONE, ToolId::ERASER, ToolId::FILL, ToolId::TINDRA})
        EXPECT_EQ(rig.panel->GetFrame(none), nullptr);
}

TEST(ToolOptionsPanel, OnlyTheCurrentToolsFrameShowsAndSelectingItAgainLeavesTheToolManagerAlone)
{
    OptionsRig rig;
    rig.Start();
    ToolManager* const tools = rig.painter->GetBrushManager();
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::AQUARELLE_PAINT_WATERCOLOR);
    rig.panel->SelectTool(ToolId::AQUARELLE_BLOW);
    rig.Settle();
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::AQUARELLE_BLOW);
    for (int id = ToolId::PICK_COLOR; id <= ToolId::TRANSFORM; ++id)
        EXPECT_EQ(rig.panel->GetFrame(ToolId::Enum(id))->isHidden(), id != ToolId::AQUARELLE_BLOW) << id;
    EXPECT_EQ(rig.dock->GetTitlebarWidget()->GetTitle(), Tool(ToolId::AQUARELLE_BLOW).GetName());

    // Selected elsewhere (a key on the painter thread): the panel follows.
    rig.canvas->Run([tools] { tools->SelectBrush(ToolId::AQUARELLE_DRY); });
    rig.Settle();
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::AQUARELLE_DRY);
    EXPECT_FALSE(rig.panel->GetFrame(ToolId::AQUARELLE_DRY)->isHidden());

    // The current tool again: the tool manager is not asked.
    auto selections = std::make_shared<std::atomic<int>>(0);
    tools->AddToolSelectedCallback(reinterpret_cast<QThread*>(-1), [selections](ToolId::Enum) { ++*selections; },
                                   false);
    rig.panel->SelectTool(ToolId::AQUARELLE_DRY);
    rig.Settle();
    EXPECT_EQ(selections->load(), 0);
    rig.panel->SelectTool(ToolId::AQUARELLE_WET);
    rig.Settle();
    EXPECT_EQ(selections->load(), 1);

    // A tool without a frame hides them all and leaves the reset as it was.
    rig.panel->SelectTool(ToolId::TRANSFORM);
    EXPECT_FALSE(rig.panel->GetResetAction()->isEnabled()) << "nothing to reset in the transform frame";
    rig.panel->SelectTool(ToolId::FILL);
    rig.Settle();
    for (int id = ToolId::PICK_COLOR; id <= ToolId::TRANSFORM; ++id)
        EXPECT_TRUE(rig.panel->GetFrame(ToolId::Enum(id))->isHidden()) << id;
    EXPECT_FALSE(rig.panel->GetResetAction()->isEnabled());
    EXPECT_EQ(rig.panel->minimumHeight(), 0) << "two rows: no height of its own";
}

// The tool manager tells each selection on the GUI thread later; handing it
// back would select the older tool again.
TEST(ToolOptionsPanel, QuickSelectionsElsewhereEndOnTheLastToolAndThePanelNeverSelectsAnOlderOneAgain)
{
    OptionsRig rig;
    rig.Start();
    ToolManager* const tools = rig.painter->GetBrushManager();
    rig.canvas->Run([tools] {
        tools->SelectBrush(ToolId::AQUARELLE_PAINT_ACRYLIC);
        tools->SelectBrush(ToolId::AQUARELLE_BLEND);
        tools->SelectBrush(ToolId::AQUARELLE_PAINT_INK);
    });
    rig.Settle();
    EXPECT_EQ(tools->mSelectedId.load(), ToolId::AQUARELLE_PAINT_INK);
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::AQUARELLE_PAINT_INK);
    EXPECT_FALSE(rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_INK)->isHidden());
    EXPECT_TRUE(rig.panel->GetFrame(ToolId::AQUARELLE_BLEND)->isHidden());
}

TEST(ToolOptionsPanel, AStoredPaintMediumBecomesCurrentAndAnyOtherStoredToolIsIgnored)
{
    struct Case
    {
        int stored;
        ToolId::Enum current;
    };
    for (Case const c : {Case{20, ToolId::AQUARELLE_PAINT_WATERCOLOR}, Case{6, ToolId::AQUARELLE_PAINT_WATERCOLOR},
                         Case{99, ToolId::AQUARELLE_PAINT_WATERCOLOR}, Case{9, ToolId::AQUARELLE_PAINT_INK},
                         Case{13, ToolId::AQUARELLE_PAINT_AIRBRUSH}}) {
        SCOPED_TRACE(c.stored);
        OptionsRig rig;
        Settings().setValue("tools/selected_tool_id", c.stored);
        ToolManager* const tools = rig.painter->GetBrushManager();
        auto selections = std::make_shared<std::atomic<int>>(0);
        tools->AddToolSelectedCallback(reinterpret_cast<QThread*>(-1), [selections](ToolId::Enum) { ++*selections; },
                                       false);
        rig.Start();
        EXPECT_EQ(rig.panel->GetCurrentTool(), c.current);
        bool const medium = c.current != ToolId::AQUARELLE_PAINT_WATERCOLOR;
        EXPECT_EQ(selections->load(), medium ? 1 : 0) << "the tool manager is asked only for a stored medium";
        EXPECT_EQ(tools->mSelectedId.load(), medium ? c.current : ToolId::AQUARELLE_PAINT_WATERCOLOR);
    }
    {
        OptionsRig rig;
        rig.Start();
        rig.panel->SelectTool(ToolId::AQUARELLE_BLEND);
        rig.window.reset();
        EXPECT_EQ(Settings().value("tools/selected_tool_id").toInt(), int(ToolId::AQUARELLE_BLEND))
            << "the current tool is stored when the panel goes";
    }
}

TEST(ToolOptionsPanel, TheTransformOverlayShowsTheTransformFrameWhileOpenAndClosingReturnsToTheToolBefore)
{
    OptionsRig rig;
    rig.Start();
    rig.panel->SelectTool(ToolId::AQUARELLE_PAINT_PENCIL);
    rig.panel->OnScalableImageStarted();
    rig.Settle();
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::TRANSFORM);
    EXPECT_FALSE(rig.panel->GetFrame(ToolId::TRANSFORM)->isHidden());
    EXPECT_TRUE(rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_PENCIL)->isHidden());
    rig.panel->OnScalableImagePlacedOrCanceled();
    rig.Settle();
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::AQUARELLE_PAINT_PENCIL);
    EXPECT_FALSE(rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_PENCIL)->isHidden());
    EXPECT_EQ(rig.painter->GetBrushManager()->mSelectedId.load(), ToolId::AQUARELLE_PAINT_PENCIL);

    // Another tool picked while it was open: closing changes nothing.
    rig.panel->OnScalableImageStarted();
    rig.panel->SelectTool(ToolId::AQUARELLE_SMUDGE);
    rig.panel->OnScalableImagePlacedOrCanceled();
    rig.Settle();
    EXPECT_EQ(rig.panel->GetCurrentTool(), ToolId::AQUARELLE_SMUDGE);
}

TEST(ToolOptionsPanel, TheOrientationChangesAtS158AndS500OnlyAndResizingWithinABandKeepsTheArrangement)
{
    OptionsRig rig;
    rig.Start();
    struct Case
    {
        float multiplier;
        int width;
        LayoutOrientation::Enum orientation;
    };
    Case const cases[] = {
        {1, 157, LayoutOrientation::VERTICAL},   {1, 158, LayoutOrientation::TWO_ROWS},
        {1, 499, LayoutOrientation::TWO_ROWS},   {1, 500, LayoutOrientation::HORIZONTAL},
        {1, 900, LayoutOrientation::HORIZONTAL}, {2, 315, LayoutOrientation::VERTICAL},
        {2, 316, LayoutOrientation::TWO_ROWS},   {2, 999, LayoutOrientation::TWO_ROWS},
        {2, 1000, LayoutOrientation::HORIZONTAL},
    };
    for (Case const c : cases) {
        SCOPED_TRACE(c.width);
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        rig.Settle();
        rig.panel->setMinimumSize(0, 0);
        rig.panel->resize(c.width, 700);
        rig.Settle();
        EXPECT_EQ(rig.panel->GetLayoutOrientation(), c.orientation);
    }
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    rig.Settle();
    rig.panel->resize(300, 700);
    rig.Settle();
    QLayoutItem* const mark = arrangement_mark(rig.panel, ToolId::AQUARELLE_PAINT_WATERCOLOR);
    rig.panel->resize(420, 700);
    rig.Settle();
    EXPECT_EQ(arrangement_mark(rig.panel, ToolId::AQUARELLE_PAINT_WATERCOLOR), mark) << "re-arranged within a band";
    rig.panel->resize(520, 700);
    rig.Settle();
    EXPECT_NE(arrangement_mark(rig.panel, ToolId::AQUARELLE_PAINT_WATERCOLOR), mark);
    // In a column the rows show spin boxes with value bars and no sliders.
    rig.panel->resize(120, 700);
    rig.Settle();
    QWidget* const frame = rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    for (QSlider* const slider : frame->findChildren<QSlider*>("sliderParameter"))
        EXPECT_TRUE(slider->isHidden());
    for (Spinbox* const box : frame->findChildren<Spinbox*>())
        EXPECT_TRUE(box->IsValueBarVisible());
}

TEST(ToolOptionsPanel, MinimumHeightsFollowTheToolAndTheOrientationScaledByTheInterface)
{
    OptionsRig rig;
    rig.Start();
    struct Case
    {
        float multiplier;
        ToolId::Enum tool;
        int width;
        int height;
    };
    Case const cases[] = {
        {1, ToolId::AQUARELLE_PAINT_WATERCOLOR, 300, 244}, {1, ToolId::AQUARELLE_PAINT_WATERCOLOR, 150, 336},
        {1, ToolId::AQUARELLE_BLOW, 300, 44},              {1, ToolId::AQUARELLE_BLOW, 150, 64},
        {1, ToolId::AQUARELLE_PAINT_INK, 600, 67},         {2, ToolId::AQUARELLE_PAINT_WATERCOLOR, 600, 488},
        {2, ToolId::AQUARELLE_BLOW, 300, 128},
    };
    for (Case const c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " at " << c.width << " x" << c.multiplier);
        DpiManager::GetInstance().SetDpiMultiplier(c.multiplier);
        rig.panel->SelectTool(c.tool);
        rig.panel->resize(c.width, 900);
        rig.Settle();
        EXPECT_EQ(rig.panel->minimumHeight(), c.height);
    }
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
}

TEST(ToolOptionsPanel, TheLoadingButtonsShowTheBrushsLoadingAndAPressSetsIt)
{
    OptionsRig rig;
    auto* const watercolor = static_cast<BrushAquarellePaintInterface*>(rig.Brush(ToolId::AQUARELLE_PAINT_WATERCOLOR));
    ParameterEnum* const loading = watercolor->mParameters.GetEnum(BrushAquarellePaintParameterIds::LOADING_TYPE);
    rig.canvas->Run([loading] {
        loading->mValue = LoadingType::FULL;
        loading->OnChange();
    });
    rig.Start();
    QWidget* const frame = rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    auto button = [frame](char const* name) { return frame->findChild<QAbstractButton*>(name); };
    EXPECT_TRUE(button("buttonPermanent")->isChecked());
    EXPECT_FALSE(button("buttonNormal")->isChecked());

    button("buttonDirty")->click();
    rig.Settle();
    int value = 0;
    rig.canvas->Run([&] { value = loading->mValue; });
    EXPECT_EQ(value, LoadingType::DIRTY);
    for (char const* name : {"buttonClean", "buttonPermanent", "buttonDirty", "buttonNormal"})
        EXPECT_EQ(button(name)->isChecked(), QString(name) == "buttonDirty") << name;

    // Changed elsewhere (the loading keys): the buttons follow.
    rig.canvas->Run([loading] {
        loading->mValue = LoadingType::EMPTY;
        loading->OnChange();
    });
    rig.Settle();
    EXPECT_TRUE(button("buttonClean")->isChecked());
}

TEST(ToolOptionsPanel, AParameterChangedOnThePainterThreadMovesItsSliderAndBoxOnTheGuiThread)
{
    OptionsRig rig;
    rig.Start();
    QWidget* const frame = rig.panel->GetFrame(ToolId::AQUARELLE_ERASER);
    auto* const eraser = static_cast<BrushAquarelleEraser*>(rig.Brush(ToolId::AQUARELLE_ERASER));
    ParameterFloat* const size = eraser->mParameters.GetFloat(BrushAquarelleEraserParameterIds::SIZE);
    rig.canvas->Run([size] {
        size->SetInputValue(77.0f);
        size->OnChange();
    });
    auto* const box = frame->findChild<Spinbox*>("spinboxSize");
    ASSERT_TRUE(process_events_until([&] { return box->value() == 77; }));
    QSlider* slider = nullptr;
    for (QSlider* const s : frame->findChildren<QSlider*>("sliderParameter"))
        if (s->parentWidget() == box->parentWidget() && s->value() == 77)
            slider = s;
    EXPECT_NE(slider, nullptr) << "no slider of the frame shows 77";

    // And an edit goes the other way.
    box->setValue(12);
    float stored = 0;
    rig.canvas->Run([&] { stored = size->GetInputValue(); });
    EXPECT_FLOAT_EQ(stored, 12.0f);
}

// The check boxes, the loading buttons and the texture choice touch fields
// the brush's steps read on the painter thread.
TEST(ToolOptionsPanel, BrushChangesFromThePanelReachTheBrushOnThePainterThreadNeverTheGuiThread)
{
    OptionsRig rig;
    QTemporaryDir folder;
    QDir(rig.mData.path()).mkpath("Brushes");
    for (int i : {1, 2})
        ASSERT_TRUE(save_picture(rig.mData.path() + QString("/Brushes/brush_texture_0%1.png").arg(i), {64, 64},
                                 Qt::white, Qt::gray));
    rig.Start();
    QThread* const painterThread = rig.painter->thread();
    auto* const eraser = static_cast<BrushAquarelleEraser*>(rig.Brush(ToolId::AQUARELLE_ERASER));
    auto* const watercolor = static_cast<BrushAquarellePaintInterface*>(rig.Brush(ToolId::AQUARELLE_PAINT_WATERCOLOR));
    struct Seen
    {
        std::atomic<int> calls{0};
        std::atomic<int> elsewhere{0};
    };
    auto seen = std::make_shared<Seen>();
    auto watch = [seen, painterThread](Parameter* parameter) {
        parameter->mOnChangeCallbacks.Add(reinterpret_cast<QThread*>(-1), [seen, painterThread](Parameter*) {
            ++seen->calls;
            if (QThread::currentThread() != painterThread)
                ++seen->elsewhere;
        });
    };
    watch(eraser->mParameters.GetBool(BrushAquarelleEraserParameterIds::KEEP_LAYER_WET));
    watch(watercolor->mParameters.GetEnum(BrushAquarellePaintParameterIds::LOADING_TYPE));
    watch(watercolor->mpTexturePathParam.get());

    rig.panel->GetFrame(ToolId::AQUARELLE_ERASER)->findChild<QCheckBox*>("checkboxLayerWet")->setChecked(true);
    rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_WATERCOLOR)->findChild<QAbstractButton*>("buttonClean")->click();
    QListWidget* const list = rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    ASSERT_EQ(list->currentRow(), 0);
    list->setCurrentRow(1);
    rig.Settle();
    EXPECT_EQ(seen->calls.load(), 3);
    EXPECT_EQ(seen->elsewhere.load(), 0);
    std::string path;
    bool wet = false;
    rig.canvas->Run([&] {
        path = watercolor->GetTexturePath();
        wet = eraser->mParameters.GetBool(BrushAquarelleEraserParameterIds::KEEP_LAYER_WET)->mValue;
    });
    EXPECT_EQ(QString::fromStdString(path), QDir(rig.mData.path()).absoluteFilePath("Brushes/brush_texture_02.png"));
    EXPECT_TRUE(wet);
}

TEST(ToolOptionsPanel, TextureListsShowTheStandardTexturesOfTheirToolAndEveryPictureOfTheUser)
{
    OptionsRig rig;
    QDir(rig.mData.path()).mkpath("Brushes");
    QString const folder = rig.mData.path() + "/Brushes/";
    for (int i = 1; i <= 7; ++i)
        ASSERT_TRUE(save_picture(folder + QString("brush_texture_0%1.png").arg(i), {64, 64}, Qt::white, Qt::gray));
    // The user's, larger than a tile: the tile shows its top-left corner.
    ASSERT_TRUE(save_picture(folder + "canvas_grain.png", {300, 200}, Qt::red, Qt::blue));
    rig.Start();

    struct Case
    {
        ToolId::Enum tool;
        QStringList names;
    };
    Case const cases[] = {
        {ToolId::AQUARELLE_PAINT_INK, {"brush_texture_07.png", "canvas_grain.png"}},
        {ToolId::AQUARELLE_PAINT_WATERCOLOR,
         {"brush_texture_01.png", "brush_texture_02.png", "brush_texture_03.png", "brush_texture_06.png",
          "canvas_grain.png"}},
        {ToolId::AQUARELLE_PAINT_AIRBRUSH,
         {"brush_texture_02.png", "brush_texture_03.png", "brush_texture_04.png", "brush_texture_05.png",
          "brush_texture_07.png", "canvas_grain.png"}},
        {ToolId::AQUARELLE_ERASER,
         {"brush_texture_01.png", "brush_texture_03.png", "brush_texture_04.png", "brush_texture_07.png",
          "canvas_grain.png"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(Tool(c.tool).GetIdName().toStdString());
        QListWidget* const list = rig.panel->GetTextureList(c.tool);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(listed_names(list), c.names);
        EXPECT_EQ(list->iconSize(), QSize(40, 40));
        EXPECT_TRUE(list->item(0)->text().isEmpty());
    }
    QListWidget* const ink = rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_INK);
    QImage const tile = ink->item(1)->icon().pixmap(QSize(40, 40)).toImage();
    ASSERT_EQ(tile.size(), QSize(40, 40));
    EXPECT_EQ(tile.pixelColor(39, 39), QColor(Qt::red)) << "scaled instead of cut";

    // A tool chooses a texture: the brush takes it and a refill keeps it.
    rig.panel->SelectTool(ToolId::AQUARELLE_PAINT_INK);
    ink->setCurrentRow(1);
    rig.Settle();
    std::string path;
    rig.canvas->Run([&] { path = rig.Brush(ToolId::AQUARELLE_PAINT_INK)->GetTexturePath(); });
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "canvas_grain.png");
    rig.panel->RefreshBrushTextures(ToolId::AQUARELLE_PAINT_INK);
    EXPECT_EQ(ink->currentRow(), 1);
    // The tiles follow the interface scale.
    DpiManager::GetInstance().SetDpiMultiplier(2.0f);
    rig.Settle();
    EXPECT_EQ(ink->iconSize(), QSize(80, 80));
    EXPECT_EQ(ink->currentRow(), 1);
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
}

TEST(ToolOptionsPanel, AHugeTextureIsDecodedOnlyForItsTileSoTheStartIsNotHeldUp)
{
    // Every tool's list makes its tiles at the start: decoding a picture of
    // 8000 x 8000 whole for each held the first canvas back for seconds.
    // This one has pixel data for its first rows alone, so only a reader
    // that stops at the tile's rows finds a tile in it.
    OptionsRig rig;
    QDir(rig.mData.path()).mkpath("Brushes");
    write_file(rig.mData.path() + "/Brushes/huge.png", png_cut_after_rows(8000, 8000, 48));
    rig.Start();
    QListWidget* const ink = rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_INK);
    ASSERT_NE(ink, nullptr);
    ASSERT_EQ(listed_names(ink), QStringList{"huge.png"});
    QImage const tile = ink->item(0)->icon().pixmap(QSize(40, 40)).toImage();
    ASSERT_EQ(tile.size(), QSize(40, 40)) << "no tile";
    EXPECT_EQ(tile.pixelColor(0, 0), QColor(60, 60, 60));
    EXPECT_EQ(tile.pixelColor(39, 38), QColor(Qt::white));
}

TEST(ToolOptionsPanel, ABrushsStoredTextureIsTheCurrentRowAndAnUnknownOneGivesRowZeroApplied)
{
    OptionsRig rig;
    QDir(rig.mData.path()).mkpath("Brushes");
    QString const folder = rig.mData.path() + "/Brushes/";
    for (int i : {1, 2, 3})
        ASSERT_TRUE(save_picture(folder + QString("brush_texture_0%1.png").arg(i), {64, 64}, Qt::white, Qt::gray));
    BrushAquarelle* const watercolor = rig.Brush(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    BrushAquarelle* const acrylic = rig.Brush(ToolId::AQUARELLE_PAINT_ACRYLIC);
    rig.canvas->Run([&] {
        EXPECT_TRUE(watercolor->LoadTexture(folder + "brush_texture_03.png"));
        acrylic->mpTexturePathParam->mValue = "/nowhere/else.png";
    });
    rig.Start();
    EXPECT_EQ(rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_WATERCOLOR)->currentRow(), 2);
    rig.panel->SelectTool(ToolId::AQUARELLE_PAINT_ACRYLIC);
    rig.Settle();
    EXPECT_EQ(rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_ACRYLIC)->currentRow(), 0);
    std::string path;
    rig.canvas->Run([&] { path = acrylic->GetTexturePath(); });
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).fileName(), "brush_texture_01.png");
}

TEST(ToolOptionsPanel, ATextureListSixtyPixelsHighScrollsSidewaysAndSixtyEightWraps)
{
    OptionsRig rig;
    rig.Start(600, 300);
    ASSERT_EQ(rig.panel->GetLayoutOrientation(), LayoutOrientation::HORIZONTAL);
    auto* const list = qobject_cast<ListWidget*>(rig.panel->GetTextureList(ToolId::AQUARELLE_PAINT_WATERCOLOR));
    ASSERT_NE(list, nullptr);
    struct Case
    {
        int height;
        bool wraps;
    };
    int width = 600;
    for (Case const c : {Case{60, false}, Case{67, false}, Case{68, true}, Case{60, false}}) {
        list->setFixedHeight(c.height);
        rig.panel->resize(++width, 300);
        rig.Settle();
        EXPECT_EQ(list->isWrapping(), c.wraps) << c.height;
        EXPECT_EQ(list->IsWrapping(), c.wraps) << c.height;
    }
    // Stacked, a list always wraps.
    list->setFixedHeight(60);
    rig.panel->resize(300, 300);
    rig.Settle();
    EXPECT_TRUE(list->isWrapping());
}

TEST(ToolOptionsPanel, ResetToDefaultPutsTheCurrentFramesControlsBack)
{
    OptionsRig rig;
    rig.Start();
    QWidget* const frame = rig.panel->GetFrame(ToolId::AQUARELLE_PAINT_WATERCOLOR);
    auto* const size = frame->findChild<Spinbox*>("spinboxSize");
    int const before = size->value();
    size->setValue(before == 90 ? 91 : 90);
    QAction* const reset = rig.panel->GetResetAction();
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(rig.dock->GetTitlebarWidget()->GetMenu()->actions().contains(reset));
    reset->trigger();
    EXPECT_EQ(size->value(), before);
    float stored = 0;
    auto* const brush = static_cast<BrushAquarellePaintInterface*>(rig.Brush(ToolId::AQUARELLE_PAINT_WATERCOLOR));
    rig.canvas->Run([&] { stored = brush->mParameters.GetFloat(BrushAquarellePaintParameterIds::SIZE)->GetInputValue(); });
    EXPECT_FLOAT_EQ(stored, float(before)) << "the brush follows the reset";
}

TEST(ToolOptionsPanel, DockingAtTheTopOrBottomWidensThePanelAndFloatingNarrowsIt)
{
    OptionsRig rig;
    rig.Start();
    rig.panel->DockLocationChanged(Qt::BottomDockWidgetArea);
    EXPECT_EQ(rig.panel->minimumWidth(), 500);
    rig.panel->Undock(true);
    EXPECT_EQ(rig.panel->minimumWidth(), 67);
    rig.panel->DockLocationChanged(Qt::LeftDockWidgetArea);
    EXPECT_EQ(rig.panel->minimumWidth(), 67);
    rig.panel->DrawingBrushIconModeChanged(true);
    EXPECT_FALSE(rig.panel->GetFrame(ToolId::AQUARELLE_BLOW)->isEnabled());
    rig.panel->DrawingBrushIconModeChanged(false);
    EXPECT_TRUE(rig.panel->GetFrame(ToolId::AQUARELLE_BLOW)->isEnabled());
}
