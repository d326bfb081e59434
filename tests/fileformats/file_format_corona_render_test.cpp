#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QMap>
#include <QThread>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "corona_file_support.h"
#include "scoped_env.h"
#include "common/core/text_utils.h"
#include "settings/settings.h"

namespace {

struct RenderFixture
{
    RenderFixture() { reset_animation(); }
    ~RenderFixture() { reset_animation(); }

    ArtworkFolder folder;
    // Render folders in these tests lie in the user's home.
    ScopedEnv home{"HOME", folder.dir.path().toUtf8()};
    CoronaPainter painter;

    QString Save(QString const& name)
    {
        QDir().mkpath(QFileInfo(folder.Path(name)).path());
        QString const path = folder.Path(name);
        QImage work(16, 12, QImage::Format_ARGB32);
        FileFormatCorona(&painter).Save(path, &work);
        return path;
    }
};

void set_render(QString const& key, QVariant const& value)
{
    ::Settings settings;
    settings.BeginGroup("final_render");
    settings.setValue(key, value);
    settings.endGroup();
}

QVariant render_value(QString const& key)
{
    ::Settings settings;
    settings.BeginGroup("final_render");
    QVariant const value = settings.value(key);
    settings.endGroup();
    return value;
}

// The attributes of the document's final_render element.
QMap<QString, QString> render_attributes(QString const& path)
{
    QDomDocument document;
    document.setContent(corona_document_text(path));
    QDomNamedNodeMap const attributes = document.documentElement().firstChildElement("final_render").attributes();
    QMap<QString, QString> result;
    for (int i = 0; i < attributes.count(); ++i)
        result[attributes.item(i).nodeName()] = attributes.item(i).nodeValue();
    return result;
}

// The text as a single-quoted attribute value.
QString escaped(QString text)
{
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("'", "&apos;").replace("\"", "&quot;");
}

void load_timeline(QString const& timeline)
{
    QDomDocument document;
    ASSERT_TRUE(document.setContent("<corona_artwork>" + timeline + "</corona_artwork>"));
    CoronaPainter painter;
    FileFormatCorona(&painter).ApplyTimeline(document.documentElement());
}

} // namespace

TEST(CoronaTimeline, ValuesTakeTheirDefaultsAndAreClampedIntoOrder)
{
    struct Row
    {
        char const* timeline;
        int totalMin, totalMax, min, max, current;
    };
    Row const rows[] = {
        {"", 1, 200, 1, 100, 1},
        {"<timeline/>", 1, 200, 1, 100, 1},
        {"<timeline totalMin='0' totalMax='50' min='x' max='20'/>", 0, 50, 0, 20, 0},
        // "x" is 0, then kept within the totals.
        {"<timeline min='x'/>", 1, 200, 1, 100, 1},
        {"<timeline min='7' max='9'/>", 1, 200, 7, 9, 7},
        {"<timeline min='30' max='10' currentFrame='500'/>", 1, 200, 30, 30, 200},
        {"<timeline totalMin='50' totalMax='-3' currentFrame='-9'/>", 50, 50, 50, 50, 50},
        {"<timeline totalMax='2000000000' max='2000000000' currentFrame='1500000000'/>", 1, 1000000, 1, 1000000,
         1000000},
    };
    for (Row const& row : rows) {
        reset_animation();
        AnimationManager* const a = AnimationManager::GetInstance();
        a->mCurrentFrame = 33;
        load_timeline(row.timeline);
        EXPECT_EQ(a->mTotalMin, row.totalMin) << row.timeline;
        EXPECT_EQ(a->mTotalMax, row.totalMax) << row.timeline;
        EXPECT_EQ(a->mMinFrame, row.min) << row.timeline;
        EXPECT_EQ(a->mMaxFrame, row.max) << row.timeline;
        EXPECT_EQ(a->mCurrentFrame, row.current) << row.timeline;
        EXPECT_LE(a->mTotalMin, a->mMinFrame);
        EXPECT_LE(a->mMinFrame, a->mMaxFrame);
        EXPECT_LE(a->mMaxFrame, a->mTotalMax);
    }
    reset_animation();
}

TEST(CoronaTimeline, ALoadedTimelineRunsTheListenersOfEachFrameItSets)
{
    struct Row
    {
        char const* timeline;
        QStringList heard;
    };
    Row const rows[] = {
        {"<timeline currentFrame='42' totalMin='2' totalMax='300' min='10' max='250'/>",
         {"totalMin 2", "totalMax 300", "min 10", "max 250", "current 42"}},
        // The current frame as it was: its listeners are not told.
        {"<timeline currentFrame='33' min='7' max='9'/>", {"totalMin 1", "totalMax 200", "min 7", "max 9"}},
        {"", {"totalMin 1", "totalMax 200", "min 1", "max 100", "current 1"}},
    };
    AnimationManager* const a = AnimationManager::GetInstance();
    QStringList heard;
    using List = Callbacks_Impl<CallbacksMode::THREAD_TARGETED, int>;
    std::vector<std::pair<List*, std::weak_ptr<List::Callback>>> listeners;
    for (auto [list, name] : {std::pair{&a->mTotalMinCallbacks, "totalMin"}, {&a->mTotalMaxCallbacks, "totalMax"},
                              {&a->mMinFrameCallbacks, "min"}, {&a->mMaxFrameCallbacks, "max"},
                              {&a->mCurrentFrameCallbacks, "current"}}) {
        QString const label = QString::fromLatin1(name);
        listeners.emplace_back(list, list->Add(QThread::currentThread(), [&heard, label](int frame) {
            heard << QStringLiteral("%1 %2").arg(label).arg(frame);
        }));
    }
    for (Row const& row : rows) {
        reset_animation();
        a->mCurrentFrame = 33;
        heard.clear();
        load_timeline(row.timeline);
        EXPECT_EQ(heard, row.heard) << row.timeline;
    }
    for (auto const& [list, handle] : listeners)
        list->Remove(handle);
    reset_animation();
}

TEST(CoronaTimeline, TheTimelineAndTightnessSurviveSaveAndLoad)
{
    RenderFixture r;
    AnimationManager* const a = AnimationManager::GetInstance();
    a->mTotalMin = 2;
    a->mTotalMax = 300;
    a->mMinFrame = 10;
    a->mMaxFrame = 250;
    a->mCurrentFrame = 42;
    a->mTight = 0.3f;
    QString const path = r.Save("timeline.lum");
    EXPECT_TRUE(corona_document_text(path).contains(
        "\t<timeline currentFrame='42' totalMin='2' totalMax='300' min='10' max='250' tight='0.3'/>\n"));
    reset_animation();
    CoronaPainter target;
    ASSERT_TRUE(FileFormatCorona(&target).Load(path));
    EXPECT_EQ(a->mCurrentFrame, 42);
    EXPECT_EQ(a->mTotalMin, 2);
    EXPECT_EQ(a->mTotalMax, 300);
    EXPECT_EQ(a->mMinFrame, 10);
    EXPECT_EQ(a->mMaxFrame, 250);
    EXPECT_FLOAT_EQ(a->mTight, 0.3f);

    // Without the element the tightness stays.
    a->mTight = 0.7f;
    QString const bare = r.folder.Path("bare.lum");
    write_corona(bare, corona_xml(""));
    ASSERT_TRUE(FileFormatCorona(&target).Load(bare));
    EXPECT_FLOAT_EQ(a->mTight, 0.7f);
    EXPECT_EQ(a->mMaxFrame, 100);
}

TEST(CoronaFinalRender, TheRenderPathIsStoredRelativeOnlyInsideTheArtworkFolder)
{
    struct Row
    {
        char const* what;
        QString render; // under the temporary folder
        char const* relative;
        QString path; // as written; "*" for the whole render path
    };
    Row const rows[] = {
        {"inside", "/art/frames/out", "1", "frames/out"},
        {"the folder itself", "/art", "1", ""},
        {"sibling with a longer name", "/art2/out", "0", "*"},
        {"elsewhere", "/elsewhere", "0", "*"},
        {"special characters", "/art/a&b'c", "1", "a&b'c"},
    };
    for (Row const& row : rows) {
        RenderFixture r;
        QString const root = QDir(r.folder.dir.path()).canonicalPath();
        QString const render = root + row.render;
        set_render("path", render);
        QString const path = r.Save("art/doc.lum");
        QMap<QString, QString> const written = render_attributes(path);
        EXPECT_EQ(written["is_relative_path"], row.relative) << row.what;
        EXPECT_EQ(xml_unescape(written["path"]).toStdString(), (row.path == "*" ? render : row.path).toStdString()) << row.what;

        // Read back, also after the artwork moved with its render folder.
        set_render("path", "/nowhere");
        set_render("path_change_accepted", false);
        ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(path)) << row.what;
        EXPECT_EQ(render_value("path").toString(), render) << row.what;
        EXPECT_TRUE(render_value("path_change_accepted").toBool()) << row.what;
        if (QString(row.relative) == "1") {
            QDir().mkpath(root + "/moved");
            QString const moved = root + "/moved/doc.lum";
            ASSERT_TRUE(QFile::copy(path, moved));
            ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(moved)) << row.what;
            EXPECT_EQ(render_value("path").toString(), root + "/moved" + row.render.mid(4)) << row.what;
        }
    }
}

TEST(CoronaFinalRender, SettingsSurviveSaveAndLoadWithTheirTypes)
{
    RenderFixture r;
    set_render("fps", "29.97");
    set_render("codec", "libx265");
    set_render("crf", 18.5f);
    set_render("two-pass", true);
    set_render("keyframes", 24);
    set_render("type", "video");
    QString const path = r.Save("settings.lum");
    QMap<QString, QString> const written = render_attributes(path);
    EXPECT_EQ(written["fps"], "29.97");
    EXPECT_EQ(written["two_pass"], "1");
    EXPECT_EQ(written.size(), 23);
    for (char const* key : {"fps", "codec", "crf", "two-pass", "keyframes", "type"})
        set_render(key, QVariant());
    ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(path));
    EXPECT_EQ(render_value("fps").toString(), "29.97");
    EXPECT_EQ(render_value("codec").toString(), "libx265");
    EXPECT_FLOAT_EQ(render_value("crf").toFloat(), 18.5f);
    EXPECT_TRUE(render_value("two-pass").toBool());
    EXPECT_EQ(render_value("keyframes").toInt(), 24);
    EXPECT_EQ(render_value("type").toString(), "video");

    // No element: false and nothing changes; an empty one resets to the
    // load defaults, "two-pass" on among them, and keeps the path.
    QString const none = r.folder.Path("none.lum");
    write_corona(none, corona_xml(""));
    EXPECT_FALSE(FileFormatCorona(&r.painter).LoadFinalRender(none));
    EXPECT_EQ(render_value("codec").toString(), "libx265");
    set_render("path", r.folder.Path("keep"));
    set_render("two-pass", false);
    QString const empty = r.folder.Path("empty.lum");
    write_corona(empty, corona_xml("", "<final_render/>"));
    ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(empty));
    EXPECT_EQ(render_value("codec").toString(), "libx264");
    EXPECT_EQ(render_value("fps").toString(), "25");
    EXPECT_TRUE(render_value("two-pass").toBool());
    EXPECT_EQ(render_value("path").toString().toStdString(), r.folder.Path("keep").toStdString());
}

TEST(CoronaFinalRender, HostileValuesLeaveTheSettingsAsTheyWere)
{
    struct Row
    {
        char const* attribute;
        char const* value;
        char const* key;
    };
    Row const rows[] = {
        {"codec", "libx264 -y -i /etc/passwd", "codec"},
        {"codec", "-vf", "codec"},
        {"codec", "x;rm -rf ~", "codec"},
        {"format", "png\"", "format"},
        {"format", "exe", "format"},
        {"type", "shell", "type"},
        {"fps", "25 -f", "fps"},
        {"fps", "0", "fps"},
        {"fps", "1e9", "fps"},
        {"ext", "../../name.#.format", "ext"},
        {"ext", "a/b.#.png", "ext"},
        {"filename", "..", "filename"},
        {"filename", "a\\b", "filename"},
        {"filename", "/etc/anim", "filename"},
        {"bitrate_type", "VBR; reboot", "bitrate_type"},
        {"level_h264", "4.2 -x", "level_h264"},
        {"profile_h264", "high'", "profile_h264"},
        {"codec_string", "H.264;-y", "codec_string"},
        {"cb_bitrate_string", "&quot;$(id)&quot;", "cb_bitrate_string"},
        {"bitrate", "-5", "bitrate"},
        {"bitrate_max", "99999999", "bitrate_max"},
        {"padding", "500", "padding"},
        {"iterations", "0", "iterations"},
        {"keyframes", "-1", "keyframes"},
        {"crf", "nan", "crf"},
        {"crf", "99", "crf"},
    };
    for (Row const& row : rows) {
        RenderFixture r;
        set_render(row.key, "kept");
        QString const path = r.folder.Path("hostile.lum");
        write_corona(path, corona_xml("", QString("<final_render %1='%2'/>").arg(row.attribute, escaped(row.value))));
        ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(path)) << row.attribute << " " << row.value;
        EXPECT_EQ(render_value(row.key).toString().toStdString(), "kept") << row.attribute << " " << row.value;
    }

    // Render folders outside the user's areas, or with control characters,
    // keep the path.
    for (QString const& value : {QString("../../../../../../etc/cron.d"), QString("/etc"), QString("/usr/bin/x"),
                                 QString("/"), QString(".config/autostart"), QString("frames/.hidden")}) {
        for (char const* relative : {"1", "0"}) {
            RenderFixture r;
            set_render("path", "kept");
            set_render("path_change_accepted", false);
            QString const path = r.folder.Path("paths.lum");
            write_corona(path, corona_xml("", QString("<final_render is_relative_path='%1' path='%2'/>")
                                                  .arg(relative, escaped(value))));
            ASSERT_TRUE(FileFormatCorona(&r.painter).LoadFinalRender(path));
            EXPECT_EQ(render_value("path").toString(), "kept") << value.toStdString() << " " << relative;
            EXPECT_FALSE(render_value("path_change_accepted").toBool()) << value.toStdString();
        }
    }
}
