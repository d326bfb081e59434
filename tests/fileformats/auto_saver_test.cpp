#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <random>

#include "artwork_file_support.h"
#include "fileformats/auto_saver.h"
#include "message_capture.h"
#include "planted_link.h"
#include "scoped_env.h"

#include <QTemporaryDir>

namespace {

// A saver of its own for each test; the singleton is the program's.
struct AutoSaveRig
{
    ArtworkFolder folder;
    ArtworkFilePainter painter{6, 4};
    AutoSaver saver;

    AutoSaveRig()
    {
        use_paper(painter, folder.WritePaper());
        painter.mArtwork.AddWetLayer()->SetName("first");
    }
};

TEST(AutoSave, WritesTheCopyInTheAutoSaveFolderOfTheDataFolder)
{
    AutoSaveRig rig;
    QString const data = rig.folder.Path("data");
    EXPECT_EQ(rig.saver.GetFolder(), data + "/AutoSave");
    EXPECT_EQ(rig.saver.GetFilePath(), data + "/AutoSave/AutoSave.vel");
    EXPECT_EQ(&AutoSaver::GetInstance(), &AutoSaver::GetInstance());

    rig.saver.mpPainter = &rig.painter;
    EXPECT_FALSE(rig.saver.Exists());
    rig.saver.Save();
    ASSERT_TRUE(rig.saver.Exists());
    EXPECT_EQ(rig.painter.mPauses.load(), 1);
    EXPECT_EQ(rig.painter.mPaused.load(), 0);

    // A second copy replaces the first: one file, the later artwork.
    rig.painter.Manager().GetLayerAt(0)->SetName("second");
    rig.saver.Save();
    EXPECT_EQ(QDir(rig.saver.GetFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"AutoSave.vel"}));
    ArtworkFilePainter opened(6, 4);
    ASSERT_TRUE(FileFormatAquarelle(&opened).Load(rig.saver.GetFilePath()));
    EXPECT_EQ(opened.Manager().GetLayerAt(0)->GetName(), "second");
}

TEST(AutoSave, ALinkPlantedWhereTheCopyGoesIsRefusedWithAMessage)
{
    for (PlantedLink::Kind kind : {PlantedLink::Dangling, PlantedLink::ToOutsideFile}) {
        SCOPED_TRACE(PlantedLink::Name(kind));
        AutoSaveRig rig;
        rig.saver.mpPainter = &rig.painter;
        PlantedLink const link(rig.saver.GetFilePath(), kind);
        ASSERT_TRUE(link.Planted());
        MessageCapture messages;
        rig.saver.Save();
        EXPECT_TRUE(link.Untouched());
        EXPECT_TRUE(QFileInfo(rig.saver.GetFilePath()).isSymLink());
        ASSERT_TRUE(messages.WaitFor(1));
        EXPECT_TRUE(messages.Messages()[0].text.contains("AutoSave.vel")) << messages.Messages()[0].text.toStdString();
        EXPECT_TRUE(messages.Messages()[0].text.contains("link"));
    }
}

TEST(AutoSave, AnAutoSaveFolderLinkedOutsideTheDataFolderIsRefused)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    QTemporaryDir outside;
    QDir().mkpath(rig.folder.Path("data"));
    ASSERT_TRUE(QFile::link(outside.path(), rig.saver.GetFolder()));
    MessageCapture messages;
    rig.saver.Save();
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ASSERT_TRUE(messages.WaitFor(1));
    EXPECT_TRUE(messages.Messages()[0].text.contains("outside")) << messages.Messages()[0].text.toStdString();
}

TEST(AutoSave, WithoutAPainterNothingIsWrittenAndNoFolderMade)
{
    AutoSaveRig rig;
    rig.saver.Save();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFolder()));
}

TEST(AutoSave, RemoveLeavesNeitherCopyNorFolderButKeepsTheDataFolder)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.Save();
    ASSERT_TRUE(rig.saver.Exists());
    rig.saver.Remove();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFolder()));
    // The folders above are the user's: an empty data folder stays.
    EXPECT_TRUE(QFileInfo(rig.folder.Path("data")).isDir());

    // Destroying the saver removes the copy too.
    {
        AutoSaver other;
        other.mpPainter = &rig.painter;
        other.Save();
        ASSERT_TRUE(other.Exists());
    }
    EXPECT_FALSE(QFileInfo::exists(rig.saver.GetFilePath()));
}

TEST(AutoSave, FailedSaveIsSilentKeepsTheEarlierCopyAndBalancesThePause)
{
    AutoSaveRig rig;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.Save();
    QByteArray const earlier = read_file(rig.saver.GetFilePath());

    MessageCapture messages;
    use_paper(rig.painter, rig.folder.Path("vanished.png"));
    rig.saver.Save();
    EXPECT_EQ(rig.painter.mPauses.load(), 2);
    EXPECT_EQ(rig.painter.mPaused.load(), 0);
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(read_file(rig.saver.GetFilePath()), earlier);
    EXPECT_EQ(QDir(rig.saver.GetFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"AutoSave.vel"}));
}

TEST(AutoSave, UsesThePaintersSaveImage)
{
    AutoSaveRig rig;
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    int asked = 0;
    rig.saver.mpPainter = &rig.painter;
    rig.saver.mSaveImage = [&] {
        ++asked;
        return &image;
    };
    rig.saver.Save();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(rig.saver.Exists());
    // The writer drew the canvas into it.
    EXPECT_NE(image.pixel(0, 0), QColor(Qt::magenta).rgba());

    // Without one the save makes its own.
    rig.saver.Remove();
    rig.saver.mSaveImage = [] { return static_cast<QImage*>(nullptr); };
    rig.saver.Save();
    EXPECT_TRUE(rig.saver.Exists());
    EXPECT_EQ(rig.painter.mPaused.load(), 0);
}

// --- The safety copy written in the background ------------------------------

using L = FluidEngine_LayerType;
using namespace std::chrono_literals;

// Polls as the painter's loop does, again once the background work ended:
// the first poll of a due copy only makes its buffers there.
bool poll(AutoSaver& saver, PainterInterface* painter, bool pressed,
          AutoSaver::Clock::time_point now = AutoSaver::Clock::now())
{
    if (saver.Poll(painter, pressed, now))
        return true;
    saver.WaitForCopy();
    return saver.Poll(painter, pressed, now);
}

// A wet artwork with paint flowing on its sheet, and a saver that copies it
// as soon as the timing lets it.
struct FlowingRig
{
    ArtworkFolder folder;
    ArtworkFilePainter painter{20, 16};
    AutoSaver saver;
    LayerFluid* layer = nullptr;

    FlowingRig()
    {
        use_paper(painter, folder.WritePaper());
        WetArtwork& art = painter.mArtwork;
        layer = art.AddWetLayer();
        art.MakeCurrent(layer);
        art.fluid->Update(0);
        std::mt19937 rng(7);
        for (int y = 3; y <= 12; ++y)
            for (int x = 4; x <= 15; ++x) {
                art.F(L::LayerMass, x, y) = 0.5f + float(rng() % 100u) / 100.0f;
                art.F(L::LayerDensA, x, y) = float(rng() % 2000u);
                art.F(L::LayerDensR, x, y) = 200.0f;
                art.F(L::LayerMidA, x, y) += float(rng() % 500u);
                art.View(L::LayerChangeMap).At<std::uint8_t>(art.Cell(x, y)) = 1;
            }
        art.Engine().mDabBBox = art.Engine().ToEngineBBox(BoundingBox<int>(4, 3, 15, 12));
        Steps(3);
        saver.mInterval = 0s;
        saver.mPenUpDelay = 0s;
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            painter.mArtwork.fluid->Update(0);
    }
};

// Every byte of every plane of the sheet, border cells included, with the
// pictures of the layer and the canvas.
QByteArray sheet_state(FlowingRig& rig)
{
    QByteArray bytes;
    FluidEngine& engine = rig.painter.mArtwork.Engine();
    for (int t = L::LayerU; t <= L::LayerPaper; ++t) {
        FluidPlaneView const view = engine.Layer_GetView(L::Enum(t), 0);
        if (!view.IsValid())
            continue;
        for (int k = 0; k < view.stride * view.rows; ++k) {
            if (view.element == FluidPlaneElement::Byte) {
                bytes.append(char(view.At<std::uint8_t>(k)));
            } else {
                std::uint32_t const word = view.At<std::uint32_t>(k);
                bytes.append(reinterpret_cast<char const*>(&word), sizeof(word));
            }
        }
    }
    auto picture = [&bytes](Image const* image) {
        bytes.append(reinterpret_cast<char const*>(image->mpPixels),
                     int(sizeof(ColorA8)) * image->mWidth * image->mHeight);
    };
    picture(rig.layer->mpImage);
    picture(rig.painter.GetCanvasRef().GetImage());
    int const count = rig.layer->GetWidth() * rig.layer->GetHeight();
    bytes.append(reinterpret_cast<char const*>(rig.layer->mpMidA), int(sizeof(float)) * count);
    bytes.append(reinterpret_cast<char const*>(rig.layer->mpFlow), int(sizeof(std::int32_t)) * count);
    return bytes;
}

TEST(SafetyCopy, WrittenMidFlowLeavesTheSheetBitIdenticalAndHoldsItsPlanes)
{
    FlowingRig rig;
    FlowingRig twin;
    FluidEngine& engine = rig.painter.mArtwork.Engine();
    ASSERT_FALSE(engine.IsDry()) << "the paint must still flow when the copy is taken";
    QByteArray const before = sheet_state(rig);
    ASSERT_EQ(before, sheet_state(twin));
    std::vector<float> sheetMidA;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            sheetMidA.push_back(rig.painter.mArtwork.F(L::LayerMidA, x, y));

    rig.saver.NoteChange();
    ASSERT_TRUE(poll(rig.saver, &rig.painter, false));
    rig.saver.WaitForCopy();
    ASSERT_TRUE(rig.saver.Exists());
    EXPECT_EQ(sheet_state(rig), before) << "taking the copy changed the live painting";
    EXPECT_EQ(rig.painter.mPauses.load(), 0) << "the painter never waits for the background write";

    // The sheet keeps flowing as if no copy had been taken.
    rig.Steps(5);
    twin.Steps(5);
    EXPECT_EQ(sheet_state(rig), sheet_state(twin));

    // The copy holds the sheet's settled pigment as it stood, which the
    // layer itself had not been given.
    ArtworkFilePainter opened(20, 16);
    ASSERT_TRUE(FileFormatAquarelle(&opened).Load(rig.saver.GetFilePath()));
    auto* const restored = dynamic_cast<LayerFluid*>(opened.Manager().GetLayerAt(0));
    ASSERT_NE(restored, nullptr);
    std::vector<float> const copied(restored->mpMidA, restored->mpMidA + 20 * 16);
    EXPECT_EQ(copied, sheetMidA);
    EXPECT_NE(std::memcmp(rig.layer->mpMidA, sheetMidA.data(), sheetMidA.size() * sizeof(float)), 0)
        << "the fixture must keep pigment in the sheet that the layer does not hold";
}

TEST(SafetyCopy, ComesOnceTheIntervalHasPassedSinceTheFirstChangeAndThePenHasBeenUp)
{
    struct Case
    {
        char const* what;
        bool changed;
        AutoSaver::Clock::duration sinceChange;
        AutoSaver::Clock::duration penUp;
        bool copied;
    };
    Case const cases[] = {
        {"no change", false, 300s, 300s, false},
        {"a change under two minutes ago", true, 119s, 119s, false},
        {"two minutes after the change, pen up long enough", true, 120s, 2s, true},
        {"past the interval, but the pen only just lifted", true, 300s, 500ms, false},
        {"past the interval, the pen up since the change", true, 300s, 300s, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        AutoSaveRig rig;
        rig.saver.mInterval = 120s;
        rig.saver.mPenUpDelay = 1500ms;
        AutoSaver::Clock::time_point const now = AutoSaver::Clock::now();
        if (c.changed) {
            rig.saver.NoteChange(now - c.sinceChange);
            // The last stroke ended when the pen went up.
            rig.saver.NoteChange(now - c.penUp);
        }
        EXPECT_EQ(poll(rig.saver, &rig.painter, false, now), c.copied);
        rig.saver.WaitForCopy();
        EXPECT_EQ(rig.saver.Exists(), c.copied);
        // What was copied is not copied again until something changes; what
        // waited is copied once the time has come.
        EXPECT_EQ(poll(rig.saver, &rig.painter, false, now + 10min), c.changed && !c.copied);
        rig.saver.WaitForCopy();
        EXPECT_EQ(rig.saver.Exists(), c.changed);
    }
}

TEST(SafetyCopy, ChangesOfAWindowThatClosedAreNotCopiedFromTheNextWindowsArtwork)
{
    // A window's artwork changed, then the window went before a copy was
    // due; the next window's painter attaches in the same process.
    AutoSaveRig rig;
    rig.saver.mInterval = 0s;
    rig.saver.mPenUpDelay = 0s;
    ArtworkFilePainter gone{6, 4};
    rig.saver.Attach(&gone, nullptr);
    rig.saver.NoteChange();
    rig.saver.Detach(&rig.painter);
    EXPECT_EQ(rig.saver.mpPainter, &gone) << "another painter's going leaves the attached one";
    rig.saver.Detach(&gone);
    EXPECT_EQ(rig.saver.mpPainter, nullptr);
    rig.saver.Attach(&rig.painter, nullptr);
    EXPECT_FALSE(poll(rig.saver, &rig.painter, false)) << "a copy for the closed window's changes";
    EXPECT_FALSE(rig.saver.Exists());

    // Its own changes are copied as before; attaching again drops what is
    // not yet copied.
    rig.saver.NoteChange();
    EXPECT_TRUE(poll(rig.saver, &rig.painter, false));
    rig.saver.WaitForCopy();
    EXPECT_TRUE(rig.saver.Exists());
    rig.saver.Remove();
    rig.saver.NoteChange();
    rig.saver.Attach(&rig.painter, nullptr);
    EXPECT_FALSE(poll(rig.saver, &rig.painter, false));
    EXPECT_FALSE(rig.saver.Exists());
}

TEST(SafetyCopy, NeverTakenWhileAStrokeIsInProgress)
{
    AutoSaveRig rig;
    rig.saver.mInterval = 120s;
    rig.saver.mPenUpDelay = 1500ms;
    AutoSaver::Clock::time_point const start = AutoSaver::Clock::now();
    rig.saver.NoteChange(start);
    // A press held from well before the interval until long after it.
    AutoSaver::Clock::time_point t = start + 100s;
    for (; t < start + 200s; t += 250ms)
        ASSERT_FALSE(poll(rig.saver, &rig.painter, true, t)) << "a copy during the press";
    EXPECT_FALSE(rig.saver.Exists());
    // Released: the copy waits until the pen has been up for a moment.
    EXPECT_FALSE(poll(rig.saver, &rig.painter, false, t + 1s));
    EXPECT_TRUE(poll(rig.saver, &rig.painter, false, t + 1600ms));
    rig.saver.WaitForCopy();
    EXPECT_TRUE(rig.saver.Exists());
}

TEST(SafetyCopy, IntervalIsTwoMinutesUnlessTheEnvironmentGivesSeconds)
{
    struct Case
    {
        char const* value;
        AutoSaver::Clock::duration interval;
    };
    Case const cases[] = {
        {nullptr, 120s}, {"5", 5s}, {"0.5", 500ms}, {"0", 120s}, {"-3", 120s}, {"soon", 120s}, {"", 120s},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ScopedEnv env("VELLORA_AUTOSAVE_SECONDS", c.value);
        EXPECT_EQ(AutoSaver::DefaultInterval(), c.interval);
    }
}

TEST(SafetyCopy, RemovedBySaveAndNewAndTheChangesSoFarCountAsHeld)
{
    AutoSaveRig rig;
    rig.saver.mInterval = 0s;
    rig.saver.mPenUpDelay = 0s;
    rig.saver.NoteChange();
    ASSERT_TRUE(poll(rig.saver, &rig.painter, false));
    rig.saver.WaitForCopy();
    ASSERT_TRUE(rig.saver.Exists());
    rig.saver.NoteChange();
    rig.saver.Remove();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_FALSE(poll(rig.saver, &rig.painter, false)) << "a change saved by hand needs no copy";
    EXPECT_FALSE(rig.saver.Exists());
}

TEST(SafetyCopy, FailedCopyIsSilentAndTriedAgainLater)
{
    AutoSaveRig rig;
    rig.saver.mInterval = 0s;
    rig.saver.mPenUpDelay = 0s;
    MessageCapture messages;
    use_paper(rig.painter, rig.folder.Path("vanished.png"));
    rig.saver.NoteChange();
    ASSERT_TRUE(poll(rig.saver, &rig.painter, false));
    rig.saver.WaitForCopy();
    EXPECT_FALSE(rig.saver.Exists());
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(QDir(rig.saver.GetFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // The changes are still not held anywhere: the next poll tries again.
    use_paper(rig.painter, rig.folder.WritePaper());
    EXPECT_TRUE(poll(rig.saver, &rig.painter, false));
    rig.saver.WaitForCopy();
    EXPECT_TRUE(rig.saver.Exists());
}

TEST(SafetyCopy, RefusesLinksInThePlaceOfTheCopyOrItsFolder)
{
    struct Case
    {
        char const* what;
        bool folderIsLink;
    };
    for (Case const c : {Case{"the copy is a link", false}, Case{"the folder is a link", true}}) {
        SCOPED_TRACE(c.what);
        AutoSaveRig rig;
        rig.saver.mpPainter = &rig.painter;
        rig.saver.mInterval = 0s;
        rig.saver.mPenUpDelay = 0s;
        QString const elsewhere = rig.folder.Path("elsewhere");
        QDir().mkpath(elsewhere);
        QString const victim = elsewhere + "/AutoSave.vel";
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
        file.close();
        QDir().mkpath(rig.folder.Path("data"));
        if (c.folderIsLink) {
            ASSERT_TRUE(QFile::link(elsewhere, rig.saver.GetFolder()));
        } else {
            QDir().mkpath(rig.saver.GetFolder());
            ASSERT_TRUE(QFile::link(victim, rig.saver.GetFilePath()));
        }

        rig.saver.NoteChange();
        poll(rig.saver, &rig.painter, false);
        rig.saver.WaitForCopy();
        rig.saver.Save();
        EXPECT_EQ(read_file(victim), QByteArray("the user's own file"));
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList({"AutoSave.vel"}));
    }
}

} // namespace
