#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>

#include <stdexcept>

#include "common/qt/presets/brush_presets_model.h"
#include "planted_link.h"
#include "presets_test_support.h"
#include "test_support.h"

namespace {

QStringList names_of(BrushPresetsModel const& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.data(model.index(row, 0), Qt::DisplayRole).toString();
    return names;
}

} // namespace

TEST(BrushPresetsModel, CopiesOfANameAreNumberedAndPlacedAfterTheCopyBefore)
{
    struct Row
    {
        QStringList before;
        QString added;
        QStringList after;
    };
    Row const rows[] = {
        {{"Brush"}, "Brush", {"Brush", "Brush 02"}},
        {{"Brush", "Brush 02"}, "Brush", {"Brush", "Brush 02", "Brush 03"}},
        {{"Brush", "Brush 02", "Brush 04"}, "Brush", {"Brush", "Brush 02", "Brush 03", "Brush 04"}},
        // The name is plain text, not a pattern.
        {{"Brush (soft)", "Brush (soft) 02"}, "Brush (soft)", {"Brush (soft)", "Brush (soft) 02", "Brush (soft) 03"}},
        {{"B.sh", "Bash 02"}, "B.sh", {"B.sh", "B.sh 02", "Bash 02"}},
        // Another name ending in the name does not count.
        {{"Brush", "My Brush 02"}, "Brush", {"Brush", "Brush 02", "My Brush 02"}},
        {{"Middle"}, "Alpha", {"Alpha", "Middle"}},
        {{"Middle"}, "Zulu", {"Middle", "Zulu"}},
    };
    for (Row const& row : rows) {
        PresetsFolder folder;
        BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
        for (QString const& name : row.before)
            model.AddPreset(make_preset(name), true, nullptr);
        int inserted = -1;
        BrushPreset* const added = model.AddPreset(make_preset(row.added), true, &inserted);
        EXPECT_EQ(names_of(model), row.after) << row.before.join(",").toStdString();
        EXPECT_EQ(model.data(model.index(inserted, 0), Qt::DisplayRole).toString(), added->mName);
        EXPECT_TRUE(QFile::exists(folder.Brushes() + "/" + added->mName + ".png")) << added->mName.toStdString();
    }
}

TEST(BrushPresetsModel, FolderIsListedByDisplayNameWithoutNonPresets)
{
    PresetsFolder folder;
    folder.Store("wet_edge.png");
    folder.Store("My Brush.png");
    folder.Store("my_brush.png");
    QImage plain(4, 4, QImage::Format_ARGB32);
    plain.fill(Qt::red);
    plain.save(folder.Brushes() + "/plain.png");
    write_file(folder.Brushes() + "/notes.txt", "x");

    BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
    EXPECT_EQ(names_of(model), (QStringList{"My Brush", "My Brush 02", "Wet Edge"}));
    QModelIndex const first = model.index(0, 0);
    EXPECT_EQ(model.data(first, Qt::DecorationRole).value<QIcon>().availableSizes().value(0), QSize(58, 58));
    EXPECT_EQ(model.data(first, Qt::UserRole).value<QPixmap>().size(), QSize(16, 16));
    EXPECT_EQ(model.flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    // Nothing was renamed.
    EXPECT_TRUE(QFile::exists(folder.Brushes() + "/my_brush.png"));
}

TEST(BrushPresetsModel, RemoveDeletesThePresetsOwnFileOnly)
{
    PresetsFolder folder;
    folder.Store("wet_edge.png");
    BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
    ASSERT_EQ(names_of(model), QStringList{"Wet Edge"});
    // A file named after the display name, which is not this preset's.
    write_file(folder.Brushes() + "/Wet Edge.png", "someone else's");
    model.RemovePreset(0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(folder.Files(), QStringList{"Wet Edge.png"});
    EXPECT_EQ(read_file(folder.Brushes() + "/Wet Edge.png"), "someone else's");
    model.RemovePreset(5);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(BrushPresetsModel, NamesFromOutsideStayInsideBrushes)
{
    struct Row
    {
        QString name;
        QString file;
    };
    Row const rows[] = {
        {"../../evil", "evil.png"},
        {"a/b\\c", "abc.png"},
        {"..", "Brush.png"},
        {"", "Brush.png"},
        {".hidden", "hidden.png"},
        {QString("tab\tname\n"), "tabname.png"},
    };
    for (Row const& row : rows) {
        PresetsFolder folder;
        BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
        model.AddPreset(make_preset(row.name), true, nullptr);
        EXPECT_EQ(folder.AllFiles(), QStringList{"data/Brushes/" + row.file}) << row.name.toStdString();
    }
}

TEST(BrushPresetsModel, FailedSaveLeavesNoRow)
{
    PresetsFolder folder;
    BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
    BrushPreset broken = make_preset("Broken");
    broken.mIcon = QPixmap();
    try {
        model.AddPreset(broken, true, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to save brush to the file '" + folder.Brushes().toStdString()
                                                 + "/Broken.png'");
    }
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(folder.Files().isEmpty());
}

TEST(BrushPresetsModel, ALinkPlantedUnderAPresetsFileNameIsNeverWrittenThrough)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        PresetsFolder folder;
        PlantedLink const link(folder.Brushes() + "/Wash.png", kind);
        ASSERT_TRUE(link.Planted());
        BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
        QString refusal;
        try {
            model.AddPreset(make_preset("Wash"), true, nullptr);
        } catch (std::runtime_error const& error) {
            refusal = QString::fromUtf8(error.what());
        }
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(folder.Brushes() + "/Wash.png").isSymLink());
        if (kind == PlantedLink::Dangling) {
            EXPECT_TRUE(refusal.contains("Wash.png") && refusal.contains("link")) << refusal.toStdString();
            EXPECT_EQ(model.rowCount(), 0);
        } else {
            // The name is taken, so the preset is saved under another.
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(folder.Files(), (QStringList{"Wash 02.png", "Wash.png"}));
        }
    }
}

TEST(BrushPresetsModel, SavingNeverOverwritesAFileTheListDoesNotShow)
{
    PresetsFolder folder;
    write_file(folder.Brushes() + "/Brush.png", "not a preset");
    BrushPresetsModel model(QDir(folder.Brushes()), nullptr);
    ASSERT_EQ(model.rowCount(), 0);
    model.AddPreset(make_preset("Brush"), true, nullptr);
    EXPECT_EQ(names_of(model), QStringList{"Brush 02"});
    EXPECT_EQ(read_file(folder.Brushes() + "/Brush.png"), "not a preset");
}
