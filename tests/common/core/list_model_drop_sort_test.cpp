#include <gtest/gtest.h>

#include <QDataStream>
#include <QMimeData>
#include <QTemporaryDir>

#include <memory>

#include "common/core/list_model_drop_sort.h"
#include "test_support.h"

namespace {

// Items named after the id they were given.
class NamedList : public ListModelDropSort
{
public:
    explicit NamedList(int count)
    {
        for (int i = 0; i < count; ++i)
            AppendNewId();
    }

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (!index.isValid() || index.row() >= GetCount())
            return {};
        if (role == GetIdRole)
            return GetIdAt(index.row());
        if (role == Qt::DisplayRole)
            return QStringLiteral("I%1").arg(GetIdAt(index.row()));
        return {};
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int r = 0; r < GetCount(); ++r)
            ids.push_back(GetIdAt(r));
        return ids;
    }

    using ListModelDropSort::AppendNewId;
    using ListModelDropSort::PrependNewId;
    using ListModelDropSort::RemoveIds;
};

std::unique_ptr<QMimeData> payload(std::vector<qint32> const& rows, QString const& type = "application/vnd.row.list")
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (qint32 row : rows)
        stream << row;
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

} // namespace

TEST(ListModelDropSort, IdsAreHandedOutOnceAndRowsFollowThem)
{
    NamedList list(3);
    EXPECT_EQ(list.PrependNewId(), 3);
    EXPECT_EQ(list.Ids(), (std::vector<int>{3, 0, 1, 2}));
    list.RemoveIds(1, 2);
    list.RemoveIds(0, 0);
    EXPECT_EQ(list.Ids(), (std::vector<int>{3, 2}));
    EXPECT_EQ(list.AppendNewId(), 4);
    EXPECT_TRUE(list.flags(QModelIndex()) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(list.flags(list.index(0)) & Qt::ItemIsDragEnabled);
}

TEST(ListModelDropSort, MimeDataWritesTheRowsOfValidIndexesBelowTheCount)
{
    NamedList list(3);
    NamedList other(6);
    std::unique_ptr<QMimeData> data(
        list.mimeData({list.index(2), QModelIndex(), other.index(5), list.index(0)}));
    QByteArray const bytes = data->data("application/vnd.row.list");
    EXPECT_EQ(bytes, QByteArray::fromHex("0000000200000000"));
}

TEST(ListModelDropSort, DropsReorderTheIds)
{
    struct Case
    {
        std::vector<qint32> rows;
        int row;
        bool result;
        std::vector<int> ids;
    };
    Case const cases[] = {
        {{1, 3}, 0, true, {1, 3, 0, 2, 4}},
        {{3, 1}, 5, true, {0, 2, 4, 1, 3}},
        {{0, 1, 2}, 5, true, {3, 4, 0, 1, 2}},
        {{2}, 2, true, {0, 1, 2, 3, 4}},
        {{2}, 3, true, {0, 1, 2, 3, 4}},
        // Rows from elsewhere: outside the list left out, repeats once.
        {{1, 1, 3}, 0, true, {1, 3, 0, 2, 4}},
        {{-1, 9, 4}, 0, true, {4, 0, 1, 2, 3}},
        {{5, -3, 1000000}, 0, false, {0, 1, 2, 3, 4}},
        {{}, 0, false, {0, 1, 2, 3, 4}},
        // Destinations outside 0 .. count.
        {{1}, -1, false, {0, 1, 2, 3, 4}},
        {{1}, 6, false, {0, 1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        NamedList list(5);
        auto data = payload(c.rows);
        EXPECT_EQ(list.dropMimeData(data.get(), Qt::MoveAction, c.row, 0, QModelIndex()), c.result);
        EXPECT_EQ(list.Ids(), c.ids) << "row " << c.row;
    }
}

TEST(ListModelDropSort, DropsOfAnotherFormatOrColumnAreRefused)
{
    NamedList list(3);
    auto foreign = payload({0}, "text/plain");
    auto rows = payload({0});
    EXPECT_FALSE(list.dropMimeData(foreign.get(), Qt::MoveAction, 3, 0, QModelIndex()));
    EXPECT_FALSE(list.dropMimeData(rows.get(), Qt::MoveAction, 3, 1, QModelIndex()));
    EXPECT_TRUE(list.dropMimeData(rows.get(), Qt::IgnoreAction, 3, 0, QModelIndex()));
    EXPECT_EQ(list.Ids(), (std::vector<int>{0, 1, 2}));
}

TEST(ListModelDropSort, SanitizeFileName)
{
    std::pair<QString, QString> const cases[] = {
        {"..", "Color_palette"},
        {"   ", "Color_palette"},
        {"///", "___"},
        {"a..b", "a.b"},
        {"a:b?c", "a_b_c"},
        {" .Sunset. ", "Sunset"},
        {"tab\there", "tab_here"},
        {"50% \"grey\" <*>|\\", "50_ _grey_ _____"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ListModelDropSort::SanitizeFileName(c.first), c.second) << c.first.toStdString();
}

TEST(ListModelDropSort, GetUniqueFileName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const folder = dir.path();
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder), "Sunset.png");
    write_file(folder + "/sunset.png", "x");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder), "Sunset (2).png");
    write_file(folder + "/Sunset (2).png", "x");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder), "Sunset (3).png");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset (4)", ".png", folder), "Sunset (5).png");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("..", ".png", folder), "Color_palette.png");
    // The file being replaced does not hold its own name.
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder, "sunset.png"), "Sunset.png");
    // ... but not when another file holds it in another case.
    write_file(folder + "/SUNSET.png", "x");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder, "sunset.png"), "Sunset (3).png");
    QFile::remove(folder + "/SUNSET.png");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder, "Sunset (2).png"), "Sunset (2).png");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder, "Other.png"), "Sunset (3).png");

    QString const longName(300, QLatin1Char('a'));
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName(longName, ".png", folder), QString(240, QLatin1Char('a')) + ".png");
    write_file(folder + "/" + QString(240, QLatin1Char('a')) + ".png", "x");
    EXPECT_EQ(ListModelDropSort::GetUniqueFileName(longName, ".png", folder),
              QString(240, QLatin1Char('a')) + " (2).png");

    EXPECT_EQ(ListModelDropSort::GetUniqueFileName("Sunset", ".png", folder + "/missing"), QString());
}

TEST(ListModelDropSort, GetMissingFilesPutsNewFilesFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const folder = dir.path();
    for (char const* name : {"a.png", "b.png", "c.png"})
        write_file(folder + "/" + name, "x");
    EXPECT_EQ(ListModelDropSort::GetMissingFiles({}, {"a.png", "b.png"}, folder), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(ListModelDropSort::GetMissingFiles({"./b.png", "gone.png"}, {"a.png", "b.png", "c.png"}, folder),
              (QStringList{"a.png", "c.png", "./b.png", "gone.png"}));
}

TEST(ListModelDropSort, CreateIconShowsTheSamePictureWhenSelected)
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    QIcon const icon = ListModelDropSort::CreateIcon(pixmap);
    EXPECT_EQ(icon.pixmap(4, 4, QIcon::Selected).toImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(icon.pixmap(4, 4, QIcon::Normal).toImage().pixelColor(1, 1), QColor(Qt::red));
}
