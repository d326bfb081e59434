#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

#include "common/core/paths.h"
#include "common/palettes/color_set_list_model.h"
#include "common/palettes/colors_model_palette.h"
#include "common/qt/colors/color_panel_interface.h"
#include "common/qt/colors/colors_view.h"
#include "common/qt/colors/panel_colors.h"
#include "common/qt/colors/ui_panel_colors.h"
#include "common/qt/toolkit/dock_widget.h"
#include "common/qt/toolkit/list_view_drop_sort.h"
#include "common/qt/toolkit/titlebar_widget.h"
#include "message_capture.h"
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
