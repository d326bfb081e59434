#pragma once

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "common/painter/images/palette.h"
#include "common/painter/tools/painter_interface.h"
#include "fileformats/file_format_aquarelle.h"
#include "fluid/wet_artwork.h"
#include "scoped_env.h"
#include "test_support.h"

// A painter that holds a wet artwork (canvas, layer manager, fluid controller
// and engine) and counts its pauses.
class ArtworkFilePainter : public PainterInterface
{
public:
    ArtworkFilePainter(int width, int height) : mArtwork(width, height) {}

    Palette* GetPalette() override { return &mPalette; }
    FluidInterface* GetFluid() override { return mArtwork.fluid.get(); }
    void PushToEventsBuffer(EventsBuffer::Event const&) override {}
    Canvas* GetCanvas() override { return &mArtwork.host.mCanvas; }
    LayerManager* GetLayerManager() override { return mArtwork.manager.get(); }
    bool IsArtworkInitialized() const override { return true; }

    void Pause() override
    {
        ++mPauses;
        ++mPaused;
    }
    void Resume() override { --mPaused; }

    LayerManager& Manager() { return *mArtwork.manager; }
    Canvas& GetCanvasRef() { return mArtwork.host.mCanvas; }
    FluidParams& Params() { return mArtwork.fluid->mParams; }

    WetArtwork mArtwork;
    Palette mPalette;
    std::atomic<int> mPauses{0};
    std::atomic<int> mPaused{0};
};

// A folder for one test's files; the data folder (papers, autosave) points
// into it while the object lives.
struct ArtworkFolder
{
    QTemporaryDir dir;
    ScopedEnv data{"VELLORA_DATA_DIR", (dir.path() + "/data").toUtf8()};

    QString Path(QString const& name) const { return dir.path() + "/" + name; }

    // A small PNG paper texture.
    QString WritePaper(QString const& name = "Rough.png", QColor color = QColor(200, 190, 170))
    {
        QImage paper(8, 8, QImage::Format_ARGB32);
        paper.fill(color);
        QString const path = Path(name);
        paper.save(path, "PNG");
        return path;
    }
};

// Points the artwork's paper parameter at the file.
inline void use_paper(ArtworkFilePainter& painter, QString const& path)
{
    ParameterString* file = painter.Params().mParameters->GetString(FluidParameterIds::mPaperFilename);
    file->mValue = path.toUtf8().toStdString();
    file->OnChange();
}

// Names of a zip's entries in order, empty when it does not open.
inline QStringList zip_entry_names(QString const& path)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

// Writes a zip of the given entries, in order.
inline void write_zip(QString const& path, std::vector<std::pair<QString, QByteArray>> const& entries)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (auto const& [name, bytes] : entries) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        file.write(bytes);
        file.close();
    }
    zip.close();
}

// The entries of a zip by name, in order.
inline std::vector<std::pair<QString, QByteArray>> read_zip(QString const& path)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        file.open(QIODevice::ReadOnly);
        entries.emplace_back(file.getActualFileName(), file.readAll());
    }
    return entries;
}

// Runs a program and gives its exit code and output (-1 when it cannot start).
inline std::pair<int, QString> run_program(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return {-1, QString()};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}
