#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <stdexcept>

#include "common/palettes/color_set_list_model.h"
#include "common/palettes/colors_model.h"
#include "common/qt/dialogs/paper_presets.h"
#include "common/qt/toolkit/keyboard_action_manager.h"
#include "fileformats/auto_saver.h"
#include "fileformats/brush_preset.h"
#include "fileformats/file_format.h"
#include "message_capture.h"
#include "network/gallery_config.h"
#include "planted_fifo.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "test_support.h"

namespace {

std::vector<int> gallery_limits(GalleryConfig const& config)
{
    return {config.GetPicMaxWidth(), config.GetPicMaxHeight(), config.GetPicCompression()};
}

} // namespace

// A FIFO in place of the keyboard set, the stored gallery configuration or
// the settings file held the start in open() with no window. Every reader of
// the data folder and of the settings takes such a file for a damaged one:
// it returns at once with what a damaged file gives.
TEST(DataFolderReaders, AFifoInPlaceOfAFileIsTakenForADamagedOneWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};
    std::vector<int> const builtInLimits = gallery_limits(GalleryConfig());
    QString const store = Settings::StoreFiles().value(0);
    ASSERT_FALSE(store.isEmpty());
    // The process's own settings wait beside the planted file.
    QString const kept = store + ".kept";
    QFile::remove(kept);
    ASSERT_TRUE(!QFileInfo::exists(store) || QFile::rename(store, kept));

    struct Row
    {
        char const* what;
        QString path;
        // The read, checking what it gave.
        std::function<void()> read;
    };
    Row const rows[] = {
        {"keyboard set", KeyboardActionManager::GetSetFileName("active"),
         [] {
             QString const active = KeyboardActionManager::GetSetFileName("active");
             EXPECT_FALSE(KeyboardActionManager::GetInstance().LoadSet(active));
         }},
        {"stored gallery configuration", GalleryConfig::GetStoredPath(),
         [&] { EXPECT_EQ(gallery_limits(GalleryConfig()), builtInLimits) << "the built-in copy serves"; }},
        {"settings file", store,
         [] {
             Settings settings;
             settings.BeginGroup("general");
             EXPECT_EQ(settings.GetValue("jpeg_quality").toInt(), 99);
             settings.endGroup();
         }},
        {"paper colours", dir.path() + "/data/Colors/paper.colors",
         [&] {
             ColorsModel model;
             EXPECT_THROW(model.LoadFromFile(dir.path() + "/data/Colors/paper.colors", true), std::runtime_error);
         }},
        {"colour set", dir.path() + "/data/Colors/Autumn.png",
         [&] {
             ColorSet set;
             EXPECT_FALSE(ColorSetListModel::ReadColorSetFile(dir.path() + "/data/Colors/Autumn.png", set));
         }},
        {"brush preset", dir.path() + "/data/Brushes/Soft.png",
         [&] {
             BrushPreset preset;
             EXPECT_FALSE(preset.LoadFromFile(dir.path() + "/data/Brushes/Soft.png"));
             EXPECT_EQ(preset.GetError().toStdString(), "It is not a regular file.");
         }},
        {"new-artwork presets", dir.path() + "/data/Presets/paper.presets",
         [&] {
             PaperPresets presets(dir.path() + "/data/Presets/paper.presets");
             presets.Load();
             EXPECT_TRUE(presets.GetPresets().isEmpty());
         }},
        {"safety copy of the artwork", AutoSaver::GetInstance().GetFilePath(),
         [] {
             float size[2] = {0, 0};
             int layers = 0, border = 0, units = 0;
             float sampling = 0;
             QString problem;
             EXPECT_FALSE(FileFormat::ReadArtworkInfo(AutoSaver::GetInstance().GetFilePath(), size, &layers, &border,
                                                      &units, &sampling, &problem));
             EXPECT_EQ(problem.toStdString(), "It is not a regular file.");
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        MessageCapture messages;
        {
            PlantedFifo fifo(row.path);
            ASSERT_TRUE(fifo.Planted()) << row.path.toStdString();
            auto const start = std::chrono::steady_clock::now();
            EXPECT_TRUE(fifo.ReturnsUnreleased(row.read)) << "the reader waited on the FIFO";
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        }
        // Warnings posted by the read are this row's.
        QCoreApplication::processEvents();
        if (row.path == store) {
            // Set aside once, said once; a fresh store takes its place.
            EXPECT_TRUE(QFileInfo(store).isFile());
            EXPECT_FALSE(QFileInfo(store + ".damaged").isFile());
            EXPECT_TRUE(QFileInfo(store + ".damaged").exists());
            EXPECT_TRUE(messages.WaitFor(1));
            QString const text = messages.Messages().empty() ? QString() : messages.Messages()[0].text;
            EXPECT_EQ(text.toStdString(), QString("The settings file \"%1\" is not a regular file. It was set aside "
                                                  "as \"Vellora.conf.damaged\"; the settings start from their "
                                                  "defaults.")
                                              .arg(store)
                                              .toStdString());
            QFile::remove(store + ".damaged");
        }
    }
    QFile::remove(store);
    if (QFileInfo::exists(kept))
        EXPECT_TRUE(QFile::rename(kept, store));
}
