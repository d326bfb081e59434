#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

#include "common/core/dpi_manager.h"
#include "common/core/paths.h"
#include "common/palettes/color_set_list_model.h"
#include "common/palettes/colors_model_palette.h"
#include "common/palettes/colors_model_recent.h"
#include "common/qt/colors/color_panel_interface.h"
#include "common/qt/colors/colors_view.h"
#include "common/qt/colors/panel_colors.h"
#include "common/qt/colors/ui_panel_colors.h"
#include "common/qt/toolkit/keyboard_action.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "common/qt/toolkit/stylesheet_manager.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/list_view_drop_sort.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "message_capture.h"
#include "scoped_dpi.h"
#include "scoped_env.h"
#include "settings/settings.h"

namespace {

// Stands in for the colour panel and writes down what reached it.
class RecordingColorPanel : public ColorPanelInterface
{
public:
    QColor GetCurrentColor() const override { return mCurrent; }
    void SetCurrentColor(QColor const& color) override
    {
        mCurrent = color;
        mSet.push_back(color);
    }
    void OnColorClicked(QColor const& color, bool) override { mClicked.push_back(color); }
    void SetMixMode(bool mix) override { mMix = mix; }

    QColor mCurrent = Qt::black;
    std::vector<QColor> mSet;
    std::vector<QColor> mClicked;
    bool mMix = false;
};

QString palette_setting(char const* key)
{
    Settings settings;
    settings.BeginGroup("palette");
    QString const value = settings.value(key).toString();
    settings.endGroup();
    return value;
}

void set_palette_setting(char const* key, QVariant const& value)
{
    Settings settings;
    settings.BeginGroup("palette");
    settings.setValue(key, value);
    settings.endGroup();
}

ColorSet make_set(QString const& name, std::vector<QColor> const& colors)
{
    ColorSet set;
    set.SetName(name);
    int index = int(colors.size()) - 1;
    for (QColor const& color : colors)
        set.GetColors().push_back(NamedColor(color, index--, QString()));
    return set;
}

} // namespace


// Each test gets its own data folder and temporary folder and a clean
// "palette" settings group.
class PanelColorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mData.isValid());
        ASSERT_TRUE(mTemp.isValid());
        Settings settings;
        settings.remove("palette");
        ASSERT_TRUE(QDir().mkpath(mData.filePath("Colors")));
    }

    void InstallDefaultColors()
    {
        QString const source = QString::fromLocal8Bit(qgetenv("VELLORA_RESOURCES_DIR")) + "/Colors/default.colors";
        ASSERT_TRUE(QFile::copy(source, mData.filePath("Colors/default.colors")));
    }

    // Sets made beforehand, as an earlier run leaves them.
    void MakeSets(std::vector<ColorSet> const& sets)
    {
        set_palette_setting("default_colorset_exists", "1");
        ColorSetListModel list;
        for (auto it = sets.rbegin(); it != sets.rend(); ++it)
            list.AddColorSet(*it);
    }

    QStringList TempLeftovers() const
    {
        return QDir(mTemp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir mData;
    QTemporaryDir mTemp;
    ScopedEnv mDataEnv{"VELLORA_DATA_DIR", QFile::encodeName(mData.path())};
    ScopedEnv mTmpEnv{"TMPDIR", QFile::encodeName(mTemp.path())};
};

namespace {

QString current_set_name(PanelColors& panel)
{
    QModelIndex const current = panel.GetForm()->colorSetsView->currentIndex();
    return current.isValid() ? panel.GetSetList()->GetDataAt(current.row()).mColorSet.GetName() : QString();
}

} // namespace

TEST_F(PanelColorsTest, FirstStartMakesTheDefaultColorSetOnce)
{
    struct Case
    {
        char const* what;
        bool withFile;
        int colors;
    };
    for (Case const c : {Case{"from default.colors", true, 24}, Case{"random without the file", false, 100}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        QFile::remove(mData.filePath("Colors/default.colors"));
        for (QString const& name : QDir(mData.filePath("Colors")).entryList(QDir::Files))
            QFile::remove(mData.filePath("Colors/" + name));
        if (c.withFile)
            InstallDefaultColors();
        {
            PanelColors panel;
            EXPECT_EQ(panel.GetSetList()->rowCount(), 1);
            EXPECT_EQ(current_set_name(panel), "Default color set");
            EXPECT_EQ(panel.GetPaletteModel()->rowCount(), c.colors);
        }
        ColorSet read;
        ASSERT_TRUE(ColorSetListModel::ReadColorSetFile(mData.filePath("Colors/Default color set.png"), read));
        EXPECT_EQ(read.GetName(), "Default color set");
        EXPECT_EQ(read.GetColors().size(), c.colors);
        EXPECT_EQ(palette_setting("default_colorset_exists"), "1");
        // A second start makes no second default set.
        PanelColors again;
        EXPECT_EQ(again.GetSetList()->rowCount(), 1);
    }
}

TEST_F(PanelColorsTest, StoredSetRowIsSelectedWhenItExists)
{
    MakeSets({make_set("A", {Qt::red}), make_set("B", {Qt::green}), make_set("C", {Qt::blue})});
    for (auto const& [stored, expected] : std::vector<std::pair<int, int>>{{12, 0}, {3, 0}, {-1, 0}, {2, 2}, {1, 1}}) {
        SCOPED_TRACE(stored);
        set_palette_setting("selected_palette", stored);
        PanelColors panel;
        ASSERT_EQ(panel.GetSetList()->rowCount(), 3);
        EXPECT_EQ(panel.GetForm()->colorSetsView->currentIndex().row(), expected);
        EXPECT_EQ(panel.GetPaletteModel()->rowCount(), 1);
    }
}

TEST_F(PanelColorsTest, RemovingSetsAsksOnlyForSetsWithColoursAndKeepsTheLast)
{
    MakeSets({make_set("Empty", {}), make_set("Full", {Qt::red, Qt::blue})});
    set_palette_setting("selected_palette", 0);
    PanelColors panel;
    // Any question box that opens is answered No and counted.
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++asked;
            box->button(QMessageBox::No)->click();
        }
    });
    answer.start(20);

    ASSERT_EQ(current_set_name(panel), "Empty");
    panel.GetForm()->buttonColorSetRemove->click();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(panel.GetSetList()->rowCount(), 1);
    EXPECT_EQ(current_set_name(panel), "Full");

    // The only set stays, and nothing is asked about it.
    panel.GetForm()->buttonColorSetRemove->click();
    EXPECT_EQ(panel.GetSetList()->rowCount(), 1);
    EXPECT_EQ(asked, 0);

    panel.GetForm()->buttonColorSetCreate->click();
    ASSERT_EQ(panel.GetSetList()->rowCount(), 2);
    panel.SelectColorSet(1);
    ASSERT_EQ(current_set_name(panel), "Full");
    panel.GetForm()->buttonColorSetRemove->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(panel.GetSetList()->rowCount(), 2);
}

TEST_F(PanelColorsTest, DuplicatingASetShownInColourOrderNumbersItsFile)
{
    QColor const dark(90, 0, 0), bright(255, 40, 40), middle(200, 20, 20);
    MakeSets({make_set("Reds", {bright, dark, middle})});
    PanelColors panel;
    panel.GetForm()->buttonColorOrder->setChecked(true);
    QVector<NamedColor> const shown = panel.GetPaletteModel()->GetColors();
    ASSERT_EQ(shown.size(), 3);

    panel.GetForm()->buttonColorSetDuplicate->click();
    EXPECT_EQ(panel.GetSetList()->rowCount(), 2);
    EXPECT_EQ(current_set_name(panel), "Reds");
    QString const copy = mData.filePath("Colors/Reds (2).png");
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(QFile::exists(mData.filePath("Colors/Reds.png")));
    ColorSet read;
    ASSERT_TRUE(ColorSetListModel::ReadColorSetFile(copy, read));
    ASSERT_EQ(read.GetColors().size(), 3);
    // Written in the order they were shown; indexes given anew.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read.GetColors()[i].mColor.rgb(), shown[i].mColor.rgb()) << i;
    for (NamedColor const& color : panel.GetPaletteModel()->GetColors())
        EXPECT_GE(color.mIndex, 0);
}

TEST_F(PanelColorsTest, OrderByHueKeepsTheSelectedColour)
{
    QColor const picked(0, 200, 0);
    MakeSets({make_set("Mixed", {Qt::blue, picked, Qt::red, Qt::gray})});
    PanelColors panel;
    ColorsView* const view = panel.GetForm()->colorsView;
    int const row = panel.GetPaletteModel()->FindColor(picked);
    ASSERT_GE(row, 0);
    view->setCurrentIndex(panel.GetPaletteModel()->index(row));
    for (bool const order : {true, false}) {
        panel.GetForm()->buttonColorOrder->setChecked(order);
        ASSERT_GE(view->GetSelectedRow(), 0);
        EXPECT_EQ(view->GetColor(view->GetSelectedRow()).mColor.rgb(), picked.rgb()) << order;
    }
}

TEST_F(PanelColorsTest, MixModeAppliesColoursOnlyThroughPresses)
{
    MakeSets({make_set("Two", {Qt::red, Qt::blue})});
    PanelColors panel;
    RecordingColorPanel colours;
    panel.SetPainter(nullptr, &colours);
    ColorsView* const view = panel.GetForm()->colorsView;

    struct Case
    {
        bool mix;
        size_t setAfterIndexChange;
    };
    for (Case const c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.mix);
        colours.mSet.clear();
        colours.mClicked.clear();
        panel.GetForm()->buttonMixColor->setChecked(c.mix);
        view->setCurrentIndex(QModelIndex());
        view->setCurrentIndex(panel.GetPaletteModel()->index(c.mix ? 1 : 0));
        EXPECT_EQ(colours.mSet.size(), c.setAfterIndexChange);
        // A press always hands the colour on, and the index change it
        // brings applies nothing more.
        panel.ColorsViewItemClicked(panel.GetPaletteModel()->index(0));
        EXPECT_TRUE(panel.GetSkipNextApply());
        view->setCurrentIndex(panel.GetPaletteModel()->index(c.mix ? 0 : 1));
        ASSERT_EQ(colours.mClicked.size(), 1u);
        EXPECT_EQ(colours.mClicked[0].rgb(), panel.GetPaletteModel()->GetColor(0).mColor.rgb());
        EXPECT_EQ(colours.mSet.size(), c.setAfterIndexChange);
        EXPECT_FALSE(panel.GetSkipNextApply());
    }
}

TEST_F(PanelColorsTest, MixButtonClickReachesTheColourPanel)
{
    PanelColors panel;
    RecordingColorPanel colours;
    panel.SetPainter(nullptr, &colours);
    panel.GetForm()->buttonMixColor->click();
    EXPECT_TRUE(colours.mMix);
    panel.GetForm()->buttonMixColor->click();
    EXPECT_FALSE(colours.mMix);
}

TEST_F(PanelColorsTest, ButtonRowTakesTwoLinesBelowTheThreshold)
{
    PanelColors panel;
    panel.resize(200, 300);
    panel.show();
    struct Case
    {
        int width;
        int state;
        QBoxLayout::Direction direction;
    };
    for (Case const c : {Case{133, PanelColors::kNarrow, QBoxLayout::TopToBottom},
                         Case{134, PanelColors::kWide, QBoxLayout::LeftToRight},
                         Case{80, PanelColors::kNarrow, QBoxLayout::TopToBottom},
                         Case{400, PanelColors::kWide, QBoxLayout::LeftToRight}}) {
        SCOPED_TRACE(c.width);
        panel.resize(c.width, 300);
        panel.UpdateLayout(false);
        EXPECT_EQ(panel.GetLayoutState(), c.state);
        EXPECT_EQ(panel.GetForm()->hlayoutColorsView->direction(), c.direction);
        // One stretch between the groups on one line, or one beside each
        // group on two; never piled up by repeated switches.
        int spacers = 0;
        for (QLayout* layout : {static_cast<QLayout*>(panel.GetForm()->hlayoutColorsView),
                                static_cast<QLayout*>(panel.GetForm()->horizontalLayout_0),
                                static_cast<QLayout*>(panel.GetForm()->horizontalLayout_1)})
            for (int i = 0; i < layout->count(); ++i)
                spacers += layout->itemAt(i)->spacerItem() ? 1 : 0;
        EXPECT_EQ(spacers, c.state == PanelColors::kWide ? 1 : 2);
    }
}

TEST_F(PanelColorsTest, PicturesAreBroughtDownTo512BeforeExtraction)
{
    struct Case
    {
        QSize size;
        QSize loaded;
    };
    for (Case const c : {Case{{1024, 768}, {512, 384}}, Case{{400, 300}, {400, 300}}, Case{{768, 1024}, {384, 512}},
                         Case{{512, 512}, {512, 512}}}) {
        SCOPED_TRACE(c.size.width());
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QString const path = mData.filePath("picture.png");
        ASSERT_TRUE(picture.save(path));
        EXPECT_EQ(PanelColors::LoadPicture(path).size(), c.loaded);
    }
}

TEST_F(PanelColorsTest, PicturesAnnouncingTooManyPixelsAreRefusedBeforeDecoding)
{
    // A valid PNG header announcing 20000 x 20000 pixels, with no pixel data.
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    QString const path = mData.filePath("huge.png");
    ASSERT_TRUE(small.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // IHDR width and height at offsets 16 and 20.
    for (int at : {16, 20}) {
        bytes[at] = 0;
        bytes[at + 1] = 0;
        bytes[at + 2] = char(0x4e);
        bytes[at + 3] = char(0x20);
    }
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_TRUE(PanelColors::LoadPicture(path).isNull());
}

TEST_F(PanelColorsTest, ColourSetFromAPictureIsNamedAfterItAndLeavesNoTemporaryFile)
{
    MakeSets({make_set("Old", {Qt::red})});
    PanelColors panel;
    QImage picture(1024, 768, QImage::Format_RGB32);
    QPainter painter(&picture);
    QColor const quarters[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(20, 40, 210), QColor(128, 128, 128)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect((i % 2) * 512, (i / 2) * 384, 512, 384, quarters[i]);
    painter.end();
    QString const path = mData.filePath("sunset.photo.jpg");
    ASSERT_TRUE(picture.save(path, "PNG"));

    ASSERT_TRUE(panel.CreateColorSetFromPicture(path));
    EXPECT_EQ(current_set_name(panel), "sunset");
    EXPECT_EQ(panel.GetSetList()->rowCount(), 2);
    EXPECT_EQ(panel.GetPaletteModel()->rowCount(), 4);
    EXPECT_TRUE(QFile::exists(mData.filePath("Colors/sunset.png")));
    EXPECT_TRUE(TempLeftovers().isEmpty()) << TempLeftovers().join(' ').toStdString();
}

TEST_F(PanelColorsTest, PictureThatCannotBeReadShowsTheErrorAndLeavesNothing)
{
    PanelColors panel;
    int const rows = panel.GetSetList()->rowCount();
    QString const broken = mData.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    for (QString const& path : {broken, mData.filePath("missing.png")}) {
        MessageCapture messages;
        EXPECT_FALSE(panel.CreateColorSetFromPicture(path));
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_EQ(messages.Messages()[0].text, "Cannot create color set from file: " + path);
        EXPECT_EQ(panel.GetSetList()->rowCount(), rows);
    }
    EXPECT_TRUE(TempLeftovers().isEmpty()) << TempLeftovers().join(' ').toStdString();
}

TEST_F(PanelColorsTest, TitleBarMenuGetsTheTwoEntries)
{
    DockWidget dock("DockColors", "Color Set", nullptr, Qt::WindowFlags());
    dock.SetTitlebarWidget(new TitlebarWidget(&dock));
    auto* const panel = new PanelColors(&dock);
    dock.setWidget(panel);
    QStringList texts;
    QAction* names = nullptr;
    for (QAction* const action : dock.GetTitlebarWidget()->GetMenu()->actions()) {
        texts << action->text();
        if (action->text() == "Show color names")
            names = action;
    }
    EXPECT_TRUE(texts.contains("Show color names"));
    EXPECT_TRUE(texts.contains("Create color set from image"));
    ASSERT_NE(names, nullptr);
    EXPECT_FALSE(panel->AreColorNamesShown());
    names->trigger();
    EXPECT_TRUE(panel->AreColorNamesShown());
    EXPECT_TRUE(panel->GetPaletteModel()->GetNamesEditable());
    delete panel;
    EXPECT_EQ(palette_setting("show_color_names"), "1");
}

namespace {

QSize item_size(ColorsView* view)
{
    return view->itemDelegate()->sizeHint(QStyleOptionViewItem(), view->model()->index(0, 0));
}

} // namespace

TEST_F(PanelColorsTest, SwatchSizesAndTheTwoLineThresholdFollowTheInterfaceDpi)
{
    ScopedDpi restore;
    DpiManager& dpi = DpiManager::GetInstance();
    dpi.SetDpi(72.0f);
    dpi.SetDpiMultiplier(0.5f);
    MakeSets({make_set("Some", {Qt::red, Qt::blue})});
    PanelColors panel;
    RecordingColorPanel colours;
    panel.SetPainter(nullptr, &colours);
    colours.mCurrent = Qt::green;
    panel.AddCurrentColorToRecent();
    panel.show();
    Ui_PanelColors& ui = *panel.GetForm();

    struct Case
    {
        float base;
        float multiplier;
        int swatch; // swatch side s
        int named;  // item width with names shown
        int threshold;
    };
    // The DPI is the integer part of base times multiplier (93.6 counts as
    // 93); the sizes are rounded from it.
    Case const cases[] = {
        {72, 1.0f, 16, 80, 134}, {72, 1.25f, 20, 100, 168}, {72, 1.3f, 21, 103, 173},
        {96, 1.0f, 21, 107, 179}, {72, 2.0f, 32, 160, 268},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " x " << c.multiplier);
        // One line at the old DPI; the new one alone brings two.
        panel.resize(c.threshold - 1, 300);
        QCoreApplication::processEvents();
        ASSERT_EQ(panel.GetLayoutState(), PanelColors::kWide);
        dpi.SetDpiMultiplier(c.multiplier);
        dpi.SetDpi(c.base);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.GetLayoutState(), PanelColors::kNarrow);
        EXPECT_EQ(ui.hlayoutColorsView->direction(), QBoxLayout::TopToBottom);
        panel.resize(c.threshold, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.GetLayoutState(), PanelColors::kWide);

        QSize const square(c.swatch, c.swatch);
        EXPECT_EQ(item_size(ui.colorsView), square);
        EXPECT_EQ(item_size(ui.colorsViewRecent), square);
        EXPECT_EQ(ui.colorsView->iconSize(), square);
        EXPECT_EQ(ui.colorsViewRecent->iconSize(), square);
        EXPECT_EQ(panel.GetPaletteModel()->GetSwatchSize(), c.swatch - 2);
        EXPECT_EQ(panel.GetRecentModel()->GetSwatchSize(), c.swatch - 2);
        panel.SetShowColorNames(1);
        EXPECT_EQ(item_size(ui.colorsView), QSize(c.named, c.swatch));
        EXPECT_EQ(item_size(ui.colorsViewRecent), square) << "the recent row never shows names";
        panel.SetShowColorNames(0);
    }
}

namespace {

// The shipped application sheet, scaled and applied again at every DPI
// change before the panel hears of it, as the program does at start.
class ShippedStyleSheet
{
public:
    ShippedStyleSheet()
    {
        QFile file(qEnvironmentVariable("VELLORA_RESOURCES_DIR") + "/configs/style.qss");
        if (file.open(QIODevice::ReadOnly))
            mSheet = QString::fromUtf8(file.readAll());
        mListener = DpiManager::GetInstance().AddOnDpiChangedCallback(
            qApp->thread(), [this](int, int) { qApp->setStyleSheet(StylesheetManager::ScaleSheet(mSheet)); }, true);
    }
    ~ShippedStyleSheet()
    {
        DpiManager::GetInstance().RemoveOnDpiChangedCallback(mListener);
        qApp->setStyleSheet(QString());
    }
    bool IsRead() const { return !mSheet.isEmpty(); }

private:
    QString mSheet;
    DpiManager::Listener mListener;
};

} // namespace

TEST_F(PanelColorsTest, ShippedStyleSheetSizesThePanelAtEveryScale)
{
    ScopedDpi restore;
    DpiManager::GetInstance().SetDpiMultiplier(1.0f);
    ShippedStyleSheet sheet;
    ASSERT_TRUE(sheet.IsRead());
    MakeSets({make_set("First", {Qt::red}), make_set("Second", {Qt::blue})});
    PanelColors panel;
    panel.show();
    Ui_PanelColors& ui = *panel.GetForm();

    for (float const multiplier : {1.0f, 2.0f, 1.5f}) {
        SCOPED_TRACE(multiplier);
        DpiManager::GetInstance().SetDpiMultiplier(multiplier);
        QCoreApplication::processEvents();
        auto const px = [](int pixels) { return DpiManager::GetInstance().GetScaledPixels(pixels); };
        int const border = px(1); // the sheet's frame of buttons and views
        EXPECT_EQ(panel.minimumWidth(), px(76));
        // 22-pixel buttons inside their frame, with 16-pixel icons; the mix
        // and tracing buttons have 18-pixel ones.
        for (QPushButton* const button : panel.findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            QSize const box(px(22) + 2 * border, px(22) + 2 * border);
            EXPECT_EQ(button->size(), box);
            EXPECT_EQ(button->maximumSize(), box);
            bool const large = button == ui.buttonMixColor || button == ui.buttonUseColorTracing;
            EXPECT_EQ(button->iconSize(), QSize(px(large ? 18 : 16), px(large ? 18 : 16)));
        }
        // A 16-pixel row of recent colours inside 1-pixel padding and the frame.
        EXPECT_EQ(ui.colorsViewRecent->height(), px(16) + 2 * px(1) + 2 * border);
        EXPECT_EQ(ui.colorsViewRecent->minimumHeight(), ui.colorsViewRecent->maximumHeight());
        for (QWidget* const view : {static_cast<QWidget*>(ui.colorsViewRecent), static_cast<QWidget*>(ui.colorsView),
                                    static_cast<QWidget*>(ui.colorSetsView)})
            EXPECT_EQ(view->font().pixelSize(), px(10)) << view->objectName().toStdString();
        // The set previews follow the view's icon size at every change.
        QSize const preview(px(49), px(49));
        EXPECT_EQ(ui.colorSetsView->iconSize(), preview);
        EXPECT_EQ(panel.GetSetList()->GetIconSize(), preview);
        EXPECT_EQ(ui.colorSetsView->sizeHintForIndex(panel.GetSetList()->index(0)),
                  QSize(px(51) + 2 * (px(1) + border), px(84) + 2 * (px(1) + border)));
    }
}

namespace {

QColor selected_color(ColorsView* view)
{
    int const row = view->GetSelectedRow();
    return row < 0 ? QColor() : view->GetColor(row).mColor;
}

} // namespace

TEST_F(PanelColorsTest, PaintedColoursComeFirstInTheRecentRowOnlyOnce)
{
    PanelColors panel;
    RecordingColorPanel colours;
    panel.SetPainter(nullptr, &colours);
    ColorsModelRecent* const recent = panel.GetRecentModel();
    struct Step
    {
        QColor painted;
        std::vector<QRgb> row;
    };
    QColor const red(200, 10, 10), blue(10, 10, 200);
    QColor const paleRed(200, 10, 10, 90); // alpha does not make it another colour
    Step const steps[] = {
        {red, {red.rgb()}},
        {blue, {blue.rgb(), red.rgb()}},
        {paleRed, {red.rgb(), blue.rgb()}},
        {red, {red.rgb(), blue.rgb()}},
    };
    for (Step const& step : steps) {
        colours.mCurrent = step.painted;
        panel.AddCurrentColorToRecent();
        std::vector<QRgb> row;
        for (int i = 0; i < recent->rowCount(); ++i)
            row.push_back(recent->GetColor(i).mColor.rgb());
        EXPECT_EQ(row, step.row) << step.painted.name().toStdString();
    }
}

TEST_F(PanelColorsTest, AfterAStrokeOnlyTheSwatchOfThePaintedColourStaysSelected)
{
    QColor const red(200, 10, 10), green(10, 200, 10), blue(10, 10, 200);
    MakeSets({make_set("Three", {red, green, blue})});
    struct Case
    {
        char const* what;
        QColor recentSelected; // invalid: none chosen there
        QColor paletteSelected;
        QColor painted;
        QColor recentAfter; // invalid: no selection left
        QColor paletteAfter;
    };
    Case const cases[] = {
        {"recent swatch painted with", red, QColor(), red, red, QColor()},
        {"recent swatch, another colour painted", red, QColor(), blue, QColor(), QColor()},
        {"palette swatch painted with", QColor(), green, green, QColor(), green},
        {"palette swatch, another colour painted", QColor(), green, blue, QColor(), QColor()},
        {"nothing selected", QColor(), QColor(), blue, QColor(), QColor()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PanelColors panel;
        RecordingColorPanel colours;
        panel.SetPainter(nullptr, &colours);
        ColorsView* const recentView = panel.GetForm()->colorsViewRecent;
        ColorsView* const paletteView = panel.GetForm()->colorsView;
        for (QColor const& earlier : {red, green}) {
            colours.mCurrent = earlier;
            panel.AddCurrentColorToRecent();
        }
        if (c.recentSelected.isValid())
            recentView->setCurrentIndex(panel.GetRecentModel()->index(panel.GetRecentModel()->FindColor(c.recentSelected)));
        if (c.paletteSelected.isValid())
            paletteView->setCurrentIndex(panel.GetPaletteModel()->index(panel.GetPaletteModel()->FindColor(c.paletteSelected)));
        ASSERT_EQ(selected_color(recentView), c.recentSelected);
        ASSERT_EQ(selected_color(paletteView), c.paletteSelected);

        colours.mCurrent = c.painted;
        panel.AddCurrentColorToRecent();
        EXPECT_EQ(panel.GetRecentModel()->GetColor(0).mColor, c.painted);
        EXPECT_EQ(selected_color(recentView), c.recentAfter);
        EXPECT_EQ(selected_color(paletteView), c.paletteAfter);
        if (c.recentAfter.isValid())
            EXPECT_EQ(recentView->currentIndex().row(), 0);
        EXPECT_EQ(colours.mCurrent, c.painted) << "the painted colour stays the current one";
    }
}

TEST_F(PanelColorsTest, AColourChosenElsewhereUnselectsSwatchesOfOtherColours)
{
    QColor const red(200, 10, 10), green(10, 200, 10);
    MakeSets({make_set("Two", {red, green})});
    struct Case
    {
        bool inRecent;
        QColor chosen;
        bool staysSelected;
    };
    Case const cases[] = {
        {false, green, true},
        {false, QColor(10, 200, 10, 40), true},
        {false, red, false},
        {true, green, true},
        {true, QColor(11, 200, 10), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.inRecent ? "recent " : "palette ") << c.chosen.name().toStdString());
        PanelColors panel;
        RecordingColorPanel colours;
        panel.SetPainter(nullptr, &colours);
        colours.mCurrent = green;
        panel.AddCurrentColorToRecent();
        ColorsView* const view = c.inRecent ? panel.GetForm()->colorsViewRecent : panel.GetForm()->colorsView;
        ColorsModel* const model = view->GetColorsModel();
        view->setCurrentIndex(model->index(model->FindColor(green)));
        ASSERT_EQ(selected_color(view), green);
        colours.mSet.clear();

        panel.OnCurrentColorChanged(c.chosen);
        EXPECT_EQ(selected_color(view), c.staysSelected ? green : QColor());
        EXPECT_TRUE(colours.mSet.empty()) << "unselecting applies no colour";
    }
}

namespace {

// A keyboard action that only carries its binding.
class BindingOnly : public KeyboardActionInterface
{
public:
    explicit BindingOnly(QString const& id) : KeyboardActionInterface(id, id, "widget", false) {}
    bool Press() override { return false; }
    bool Release() override { return false; }
};

} // namespace

TEST_F(PanelColorsTest, MixButtonTooltipCarriesTheMixKey)
{
    QMenuBar bar;
    KeyboardActionManager& keys = KeyboardActionManager::GetInstance();
    keys.Init(&bar);
    auto const mix = std::make_shared<BindingOnly>("mix_mode");
    keys.AddAction(mix, "Tools");
    PanelColors panel;
    struct Case
    {
        QString shortcut;
        QString tip;
    };
    Case const cases[] = {{"X", "Mix Color (X)"}, {"M", "Mix Color (M)"}, {"", "Mix Color "}, {"Ctrl+M", "Mix Color (Ctrl+M)"}};
    for (Case const& c : cases) {
        mix->SetShortcut(c.shortcut, PointerType::NONE);
        panel.UpdateShortcutTooltips();
        EXPECT_EQ(panel.GetForm()->buttonMixColor->toolTip(), c.tip);
    }
    keys.Init(nullptr);
    panel.UpdateShortcutTooltips();
    EXPECT_EQ(panel.GetForm()->buttonMixColor->toolTip(), "Mix Color ") << "without the action";
}

// In a dock of the height the window gives it at its first start, the sets'
// list and its buttons were a strip a few pixels high under the colours.
TEST_F(PanelColorsTest, AShortPanelShowsEveryControlWhole)
{
    for (int const height : {140, 160, 220, 400}) {
        SCOPED_TRACE(height);
        PanelColors panel;
        panel.resize(214, height);
        panel.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        Ui_PanelColors const& ui = *panel.GetForm();
        QWidget* const controls[] = {ui.colorsViewRecent,   ui.colorsView,       ui.buttonMixColor,
                                     ui.buttonUseColorTracing, ui.buttonColorOrder, ui.buttonSaveColor,
                                     ui.buttonRemoveColor,  ui.colorSetsView,    ui.buttonColorSetCreate,
                                     ui.buttonColorSetDuplicate, ui.buttonColorSetRemove};
        for (QWidget* const control : controls) {
            EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << control->objectName().toStdString();
        }
        EXPECT_GE(ui.colorsView->height(), ui.colorsView->iconSize().height());
        EXPECT_GE(ui.colorSetsView->height(), ui.colorSetsView->iconSize().height());
    }
}
