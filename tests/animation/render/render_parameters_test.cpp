#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "animation/render/frame_files.h"
#include "animation/render/render_parameters.h"
#include "render_test_support.h"

TEST(RenderParameters, TheDefaultsInsideTheHomePass)
{
    QTemporaryDir home;
    EXPECT_EQ(render_into(home.path() + "/anim", true).Validate(home.path()), QString());
    EXPECT_EQ(render_into(home.path(), false).Validate(home.path()), QString());
}

TEST(RenderParameters, ABadSettingIsRefusedByNameAndNothingIsWritten)
{
    QTemporaryDir home, elsewhere;
    QString const out = home.path() + "/out";
    struct Case
    {
        char const* key;
        std::function<void(RenderParameters&)> change;
    } const cases[] = {
        {"codec", [](RenderParameters& p) { p.mCodec = "-vf x"; }},
        {"fps", [](RenderParameters& p) { p.mFps = "25;"; }},
        {"fps", [](RenderParameters& p) { p.mFps = "0"; }},
        {"filename", [](RenderParameters& p) { p.mFilename = "../x"; }},
        {"filename", [](RenderParameters& p) { p.mFilename = ""; }},
        {"ext", [](RenderParameters& p) { p.mExt = "../name.#.format"; }},
        {"ext", [](RenderParameters& p) { p.mExt = "name.format"; }}, // no frame number: every frame one file
        {"tmp_dir", [](RenderParameters& p) { p.mTmpDir = ".."; }},
        {"tmp_dir", [](RenderParameters& p) { p.mTmpDir = ""; }},
        {"profile_h264", [](RenderParameters& p) { p.mProfile = "high -y"; }},
        {"ffmpeg", [](RenderParameters& p) { p.mFfmpeg = "rm"; }},
        {"path", [&](RenderParameters& p) { p.mPath = elsewhere.path() + "/out"; }},
        {"path", [&](RenderParameters& p) { p.mPath = home.path() + "/../out"; }},
        {"path", [](RenderParameters& p) { p.mPath = "out"; }},
    };
    for (Case const& c : cases) {
        RenderParameters p = render_into(out, true);
        c.change(p);
        QString const message = p.Validate(home.path());
        EXPECT_TRUE(message.contains(QStringLiteral("\"%1\"").arg(c.key))) << c.key << ": " << message.toStdString();
        QString error;
        EXPECT_EQ(FrameFiles::Open(p, home.path(), &error), nullptr) << c.key;
        EXPECT_EQ(error, message);
        EXPECT_FALSE(QDir(out).exists()) << c.key << ": nothing made";
        EXPECT_FALSE(QDir(elsewhere.path() + "/out").exists()) << c.key << ": nothing made";
    }
}

TEST(RenderParameters, TheSameChecksServeEveryKey)
{
    struct Case
    {
        char const* key;
        char const* value;
        bool accepted;
    } const cases[] = {
        {"codec", "libx264", true},   {"codec", "-vf", false},      {"fps", "29.97", true},
        {"fps", "241", false},        {"padding", "10", true},      {"padding", "11", false},
        {"type", "video", true},      {"type", "gif", false},       {"filename", "my_anim-2", true},
        {"filename", "a/b", false},   {"ext", "name.#.format", true}, {"level_h264", "4.2", true},
        {"level_h264", "9", false},   {"container", "mkv", true},   {"container", "exe", false},
        {"basic", "anything", true}, // not checked
    };
    for (Case const& c : cases)
        EXPECT_EQ(RenderParameters::Accepts(c.key, c.value), c.accepted) << c.key << " = " << c.value;
}
