#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "animation/animation_manager.h"
#include "animation/render/frame_files.h"
#include "parameters/parameter_number.h"
#include "render_test_support.h"

namespace {

// A keyed float and the frame numbers, put back when the test ends.
struct KeyedAnimation
{
    KeyedAnimation(std::initializer_list<int> keys, int min, int max) : parameter(&value, 64, "FIELD_MASS", -1000, 1000, 0)
    {
        AnimationManager& m = *AnimationManager::GetInstance();
        for (int key : keys)
            m.SetKeyframe(&parameter, Keyframe(key, {float(key)}), false);
        m.mMinFrame = min;
        m.mMaxFrame = max;
        m.mCurrentFrame = min;
    }
    ~KeyedAnimation()
    {
        AnimationManager& m = *AnimationManager::GetInstance();
        m.RemoveKeyframes(&parameter);
        m.mMinFrame = 1;
        m.mMaxFrame = 100;
        m.mCurrentFrame = 1;
    }
    float value = 0;
    ParameterFloat parameter;
};

// The final render's loop over the keyed span: each rendered frame is
// written with the still frames it stands for.
void render_frames(FrameFiles& files)
{
    AnimationManager& m = *AnimationManager::GetInstance();
    m.mCurrentFrame = std::max(m.mCurrentFrame, m.GetFirstRenderFrame());
    for (int current = m.mCurrentFrame; current <= m.GetLastKeyframeFrame() && !files.Failed(); ++current) {
        m.mCurrentFrame = current;
        QImage const image = numbered_frame(current);
        files.Write(image, current);
        for (auto const& range : still_frames(m, current))
            for (int i = range.first; i <= range.second && !files.Failed(); ++i)
                files.Write(image, i);
    }
}

QStringList names(int first, int last, int digits)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QStringLiteral("anim.%1.png").arg(i, digits, 10, QChar('0'));
    return list;
}

} // namespace

TEST(FrameFiles, AnImageSequenceWritesEveryFrameOfTheRangeWithStillsBeforeAndAfterTheKeys)
{
    KeyedAnimation animation({10, 20}, 1, 30);
    QTemporaryDir out;
    FrameFiles files(render_into(out.path(), false));
    ASSERT_TRUE(files.Begin());
    render_frames(files);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), names(1, 30, 5));
    QImage const ten(out.filePath("anim.00010.png"));
    QImage const twenty(out.filePath("anim.00020.png"));
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(QImage(files.FramePath(i)), ten) << "frame " << i;
    for (int i = 21; i <= 30; ++i)
        EXPECT_EQ(QImage(files.FramePath(i)), twenty) << "frame " << i;
    EXPECT_NE(QImage(files.FramePath(15)), ten) << "frames between the keys are rendered";
}

TEST(FrameFiles, AVideoRenderHasAFolderOfItsOwnAndRemovesOnlyWhatItWrote)
{
    QTemporaryDir out;
    RenderParameters const p = render_into(out.path(), true);
    // A folder by the name of the setting, as an earlier render or the
    // user left it: neither read nor removed.
    QDir(out.path()).mkdir(p.mTmpDir);
    QFile keep(out.filePath(p.mTmpDir + "/anim.0000000004.png"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QString firstFolder;
    for (int run = 0; run < 2; ++run) {
        FrameFiles files(p);
        ASSERT_TRUE(files.Begin());
        EXPECT_NE(files.FrameFolder(), out.filePath(p.mTmpDir));
        EXPECT_NE(files.FrameFolder(), firstFolder) << "each render its own folder";
        EXPECT_EQ(QFileInfo(files.FrameFolder()).path(), out.path());
        firstFolder = files.FrameFolder();
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(files.Write(numbered_frame(i), i));
        EXPECT_EQ(QDir(files.FrameFolder()).entryList(QDir::Files, QDir::Name), names(1, 3, 10));
        EXPECT_EQ(files.InputPattern(), files.FrameFolder() + "/anim.%010d.png");
        EXPECT_EQ(files.VideoPath(), out.filePath("anim.mp4"));
        files.RemoveFrameFolder();
        EXPECT_FALSE(QDir(firstFolder).exists());
    }
    EXPECT_TRUE(keep.exists());
    EXPECT_TRUE(QDir(out.path()).exists());
}

TEST(FrameFiles, AFailedWriteStopsTheRenderWithOneMessage)
{
    KeyedAnimation animation({10, 20}, 1, 30);
    QTemporaryDir out;
    FrameFiles files(render_into(out.path(), false));
    ASSERT_TRUE(files.Begin());
    // Frame 5's file can't be written: a folder stands in its place.
    ASSERT_TRUE(QDir(out.path()).mkdir("anim.00005.png"));
    render_frames(files);
    EXPECT_TRUE(files.Failed());
    EXPECT_EQ(files.Error(), "Can't save image " + out.filePath("anim.00005.png"));
    QStringList expected = names(1, 4, 5);
    expected << "anim.00010.png";
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), expected) << "nothing after the failure";
    EXPECT_FALSE(files.Write(numbered_frame(6), 6));
    EXPECT_FALSE(QFile::exists(files.FramePath(6)));
}
