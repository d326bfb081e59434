#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>


#include "common/core/messages.h"
#include "common/qt/dialogs/paper_list_model.h"
#include "scoped_env.h"
#include "settings/settings.h"
#include "test_support.h"
#include "unprivileged_scope.h"

namespace {

bool write_grey_png(QString const& path, QRgb color = qRgb(200, 200, 200))
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, "PNG");
}

// A "Papers" folder of its own and the stored order cleared, with the
// messages the model shows collected.
struct PapersRig
{
    PapersRig() : env("VELLORA_DATA_DIR", data.path().toUtf8())
    {
        QDir().mkpath(Papers());
        Settings().remove("papers");
        previous = set_message_sink([this](MessageKind, QString const&, QString const& text) { messages << text; });
    }
    ~PapersRig() { set_message_sink(previous); }

    QString Papers() const { return data.filePath("Papers"); }
    QString Paper(QString const& name) const { return Papers() + "/" + name; }
    QStringList Names(PaperListModel const& model) const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row).data().toString();
        return names;
    }
    QStringList Files() const { return QDir(Papers()).entryList(QDir::Files, QDir::Name); }
    static QStringList StoredOrder()
    {
        Settings settings;
        settings.BeginGroup("papers");
        return settings.GetValue("current_papers").toStringList();
    }

    QTemporaryDir data;
    QTemporaryDir outside;
    ScopedEnv env;
    QStringList messages;
    MessageSink previous;
};

} // namespace

TEST(PaperListModel, NewFilesComeFirstInNameOrderThenTheStoredOrderWithoutVanishedFiles)
{
    PapersRig rig;
    for (char const* name : {"b.png", "a.png", "C.png", "old.paper.png", "stored.png"})
        ASSERT_TRUE(write_grey_png(rig.Paper(name)));
    write_file(rig.Paper("not_a_picture.png"), "text");
    {
        Settings settings;
        settings.BeginGroup("papers");
        settings.setValue("current_papers", QStringList{"stored.png", "gone.png", "old.paper.png", "../escape.png"});
    }
    ASSERT_TRUE(write_grey_png(rig.outside.filePath("escape.png")));

    PaperListModel model;
    model.Reload();
    EXPECT_EQ(rig.Names(model), (QStringList{"a", "b", "C", "stored", "old"}));
    EXPECT_EQ(model.index(4).data(Qt::UserRole).toString(), QFileInfo(rig.Paper("old.paper.png")).absoluteFilePath());
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole)})
        EXPECT_EQ(model.index(0).data(role).toString(), "a") << role;
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(model.index(1).data(ListModelDropSort::GetIdRole).toInt(), 1);
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(QModelIndex()) & Qt::ItemIsEditable);

    model.SaveOrder();
    EXPECT_EQ(PapersRig::StoredOrder(), (QStringList{"a.png", "b.png", "C.png", "stored.png", "old.paper.png"}));
}

// With the folder gone the model is empty; saving that emptiness wiped the
// order the user had arranged.
TEST(PaperListModel, NoOrderIsSavedWithoutAPapersFolder)
{
    PapersRig rig;
    {
        Settings settings;
        settings.BeginGroup("papers");
        settings.setValue("current_papers", QStringList{"a.png", "b.png"});
    }
    ASSERT_TRUE(QDir(rig.Papers()).removeRecursively());
    PaperListModel model;
    model.Reload();
    EXPECT_EQ(model.rowCount(), 0);
    model.SaveOrder();
    EXPECT_EQ(PapersRig::StoredOrder(), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(model.AddTexture(rig.outside.filePath("none.png")), -1);
}

TEST(PaperListModel, AddedTexturesTakeAFreeNameAndOnlyDecodablePngFilesAreCopied)
{
    PapersRig rig;
    ASSERT_TRUE(write_grey_png(rig.Paper("wood.png")));
    ASSERT_TRUE(write_grey_png(rig.outside.filePath("wood.png")));
    ASSERT_TRUE(write_grey_png(rig.outside.filePath("wood (2).png")));
    QImage(4, 4, QImage::Format_RGB32).save(rig.outside.filePath("photo.jpg"), "JPG");
    QImage(4, 4, QImage::Format_RGB32).save(rig.outside.filePath("disguised.png"), "JPG");
    write_file(rig.outside.filePath("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + "garbage");
    PaperListModel model;
    model.Reload();

    struct Case
    {
        char const* source;
        int row;
        char const* added; // the file now at the top, or null for none
    };
    Case const cases[] = {
        {"wood.png", 0, "wood (2).png"},
        {"wood.png", 0, "wood (3).png"},
        {"wood (2).png", 0, "wood (4).png"},
        {"photo.jpg", -1, nullptr},
        {"disguised.png", -1, nullptr},
        {"broken.png", -1, nullptr},
        {"missing.png", -1, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        QStringList const before = rig.Files();
        rig.messages.clear();
        EXPECT_EQ(model.AddTexture(rig.outside.filePath(c.source)), c.row);
        if (c.added) {
            EXPECT_EQ(QFileInfo(model.index(0).data(Qt::UserRole).toString()).fileName(), c.added);
            EXPECT_TRUE(rig.messages.isEmpty());
        } else {
            EXPECT_EQ(rig.Files(), before) << "nothing copied";
            EXPECT_EQ(rig.messages.size(), 1) << "the refusal is told";
        }
    }
    EXPECT_EQ(rig.Files(), (QStringList{"wood (2).png", "wood (3).png", "wood (4).png", "wood.png"}));
}

TEST(PaperListModel, RenamingRenamesTheFileWithinThePapersFolderOnly)
{
    PapersRig rig;
    for (char const* name : {"a.png", "b.png"})
        ASSERT_TRUE(write_grey_png(rig.Paper(name)));
    PaperListModel model;
    model.Reload();
    ASSERT_EQ(rig.Names(model), (QStringList{"a", "b"}));

    struct Case
    {
        char const* typed;
        bool changed;
        char const* name; // the row's name afterwards
    };
    Case const cases[] = {
        {"a", false, "a"},
        {"   ", false, "a"},
        {"b", true, "b (2)"},
        {"../x", true, "_x"},
        {"a\\b", true, "a_b"},
        {"a/b", false, "a_b"}, // the same file name once made plain
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(model.setData(model.index(0), QString(c.typed), Qt::EditRole), c.changed);
        QString const path = model.index(0).data(Qt::UserRole).toString();
        EXPECT_EQ(model.index(0).data().toString(), c.name);
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(rig.Papers()).absoluteFilePath());
    }
    EXPECT_EQ(QDir(rig.data.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(model.setData(model.index(0), QString("z"), Qt::DisplayRole));
}

// A failed rename was reported as done: the row then named a file that did
// not exist, and removing it deleted nothing.
TEST(PaperListModel, AFailedRenameOrRemovalIsToldAndLeavesTheRowAndFile)
{
    PapersRig rig;
    ASSERT_TRUE(write_grey_png(rig.Paper("a.png")));
    PaperListModel model;
    model.Reload();
    QString const path = model.index(0).data(Qt::UserRole).toString();
    QFile::Permissions const writable = QFile::permissions(rig.Papers());
    ASSERT_TRUE(QFile::setPermissions(rig.Papers(), QFile::ReadOwner | QFile::ExeOwner));
    {
        UnprivilegedScope const unprivileged(rig.data.path());
        EXPECT_FALSE(model.setData(model.index(0), QString("b"), Qt::EditRole));
        EXPECT_EQ(model.index(0).data().toString(), "a");
        EXPECT_EQ(model.index(0).data(Qt::UserRole).toString(), path);
        EXPECT_EQ(rig.messages.size(), 1);

        EXPECT_FALSE(model.removeRows(0, 1));
        EXPECT_EQ(model.rowCount(), 1);
        EXPECT_EQ(rig.messages.size(), 2);
        EXPECT_TRUE(QFileInfo::exists(path));
    }

    QFile::setPermissions(rig.Papers(), writable);
    EXPECT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
    for (auto [first, count] : {std::pair{-1, 1}, {0, 0}, {0, 1}})
        EXPECT_FALSE(model.removeRows(first, count)) << first << " " << count;
}

// The same refusals where folder permissions do not hold (the superuser):
// the file went away behind the model, or a folder stands in its place.
TEST(PaperListModel, ARenameOrRemovalThatCannotBeDoneLeavesTheRowAsItWas)
{
    PapersRig rig;
    for (char const* name : {"a.png", "b.png"})
        ASSERT_TRUE(write_grey_png(rig.Paper(name)));
    PaperListModel model;
    model.Reload();
    QString const a = model.index(0).data(Qt::UserRole).toString();
    QString const b = model.index(1).data(Qt::UserRole).toString();
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::remove(b) && QDir().mkdir(b));

    EXPECT_FALSE(model.setData(model.index(0), QString("c"), Qt::EditRole));
    EXPECT_EQ(model.index(0).data().toString(), "a");
    EXPECT_EQ(model.index(0).data(Qt::UserRole).toString(), a);
    EXPECT_FALSE(QFileInfo::exists(rig.Paper("c.png")));
    EXPECT_EQ(rig.messages.size(), 1);

    EXPECT_FALSE(model.removeRows(0, 2));
    EXPECT_EQ(rig.Names(model), QStringList{"b"}) << "the row whose file is gone goes, the other stays";
    EXPECT_TRUE(QFileInfo(b).isDir());
    EXPECT_EQ(rig.messages.size(), 2);
}
