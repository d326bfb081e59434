#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <cstdio>
#include <random>

#include "artwork_file_support.h"

namespace {

char const* const kTargetVariable = "VELLORA_INTERRUPTED_SAVE_TARGET";
// Large enough that a save takes seconds under the sanitizers.
constexpr int kWidth = 600;
constexpr int kHeight = 500;

// The first layer's name of the document at path when every entry of it reads
// back whole (checksums included), else "<damaged>".
std::string whole_document_layer_name(QString const& path)
{
    QuaZip zip(path);
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return "<damaged>";
    QByteArray xml;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return "<damaged>";
        QByteArray const bytes = file.readAll();
        file.close();
        if (file.getZipError() != UNZ_OK)
            return "<damaged>";
        if (file.getActualFileName() == "artwork.xml")
            xml = bytes;
    }
    if (zip.getZipError() != UNZ_OK)
        return "<damaged>";
    QDomDocument document;
    if (!document.setContent(xml))
        return "<damaged>";
    return document.documentElement().firstChildElement("layers").firstChildElement("layer").attribute("name").toStdString();
}

// Run as a child process by the test below: saves a large artwork over the
// target again and again, alternating its layer names, until it is killed.
TEST(InterruptedSave, DISABLED_SaverChild)
{
    QString const target = qEnvironmentVariable(kTargetVariable);
    if (target.isEmpty())
        GTEST_SKIP();
    ArtworkFilePainter painter(kWidth, kHeight);
    use_paper(painter, QFileInfo(target).absolutePath() + "/paper.png");
    std::mt19937 random(7);
    for (int i = 0; i < 2; ++i) {
        LayerFluid* const layer = painter.mArtwork.AddWetLayer();
        int const pixels = layer->GetWidth() * layer->GetHeight();
        for (int p = 0; p < pixels; ++p) {
            layer->mpMidA[p] = float(random() % 3000);
            layer->mpFlow[p] = int(random());
            layer->mpImage->mpPixels[p] = ColorA8(random() & 0xff, random() & 0xff, random() & 0xff, 255);
        }
    }
    QImage scratch(kWidth, kHeight, QImage::Format_ARGB32);
    for (int round = 0; round < 1000; ++round) {
        painter.Manager().GetLayerAt(0)->SetName(round % 2 ? "B" : "A");
        std::printf("saving\n");
        std::fflush(stdout);
        FileFormatAquarelle(&painter).Save(target, &scratch);
        std::printf("saved\n");
        std::fflush(stdout);
    }
}

// Starts the saving child on the target and kills it once it is inside a save.
void kill_saver_mid_save(QString const& target, int delayMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kTargetVariable, target);
    // The child is killed on purpose: its unreleased memory is no finding.
    environment.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=InterruptedSave.DISABLED_SaverChild"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("saving") && waited.elapsed() < 60000) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("saving")) << "the child never started saving";
    QThread::msleep(delayMs);
    child.kill();
    child.waitForFinished(10000);
}

// The hidden temporaries beside the target.
QStringList temporaries_of(QString const& target)
{
    QFileInfo const info(target);
    return QDir(info.absolutePath())
        .entryList({"." + info.fileName() + ".*"}, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(InterruptedSave, KillDuringALargeSaveLeavesTheOldOrTheNewFileWhole)
{
    ArtworkFolder folder;
    folder.WritePaper("paper.png");
    QString const target = folder.Path("large.vel");
    {
        ArtworkFilePainter painter(kWidth, kHeight);
        use_paper(painter, folder.Path("paper.png"));
        painter.mArtwork.AddWetLayer()->SetName("old");
        QImage scratch(kWidth, kHeight, QImage::Format_ARGB32);
        FileFormatAquarelle(&painter).Save(target, &scratch);
    }
    ASSERT_EQ(whole_document_layer_name(target), "old");

    std::mt19937 random(20);
    int midSave = 0;
    int newFiles = 0;
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kTargetVariable, target);
        // The child is killed on purpose: its unreleased memory is no finding.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=InterruptedSave.DISABLED_SaverChild"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains("saving") && waited.elapsed() < 60000) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("saving")) << "the child never started saving";
        QThread::msleep(std::uniform_int_distribution<int>(0, 3000)(random));
        child.kill();
        child.waitForFinished(10000);
        output += child.readAllStandardOutput();
        if (output.lastIndexOf("saving") > output.lastIndexOf("saved"))
            ++midSave;
        std::string const name = whole_document_layer_name(target);
        EXPECT_TRUE(name == "old" || name == "A" || name == "B") << "round " << round << ": " << name;
        newFiles += name != "old";
    }
    // Most kills must land inside a save for the test to mean anything.
    EXPECT_GE(midSave, 10);
    // And some after a save had completed, so the new file was seen as well.
    EXPECT_GE(newFiles, 1);
    std::printf("kills during a save: %d of 20, new file found after %d\n", midSave, newFiles);
}

} // namespace

TEST(InterruptedSave, TheTemporaryOfAKilledSaveIsRemovedAtTheNextSaveOfTheFile)
{
    ArtworkFolder folder;
    folder.WritePaper("paper.png");
    QString const target = folder.Path("large.vel");
    // A killed save of another file beside it keeps its temporary.
    QString const other = folder.Path("other.vel");
    for (int round = 0; round < 5 && temporaries_of(target).isEmpty(); ++round)
        kill_saver_mid_save(target, 50);
    for (int round = 0; round < 5 && temporaries_of(other).isEmpty(); ++round)
        kill_saver_mid_save(other, 50);
    ASSERT_FALSE(temporaries_of(target).isEmpty()) << "no kill left a temporary behind";
    ASSERT_FALSE(temporaries_of(other).isEmpty());
    QStringList const otherLeft = temporaries_of(other);

    ArtworkFilePainter painter(40, 30);
    use_paper(painter, folder.Path("paper.png"));
    painter.mArtwork.AddWetLayer()->SetName("after");
    QImage scratch(40, 30, QImage::Format_ARGB32);
    FileFormatAquarelle(&painter).Save(target, &scratch);
    EXPECT_EQ(whole_document_layer_name(target), "after");
    EXPECT_TRUE(temporaries_of(target).isEmpty()) << temporaries_of(target).join(", ").toStdString();
    EXPECT_EQ(temporaries_of(other), otherLeft);
}
