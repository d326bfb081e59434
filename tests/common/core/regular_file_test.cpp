#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/core/regular_file.h"
#include "planted_fifo.h"
#include "test_support.h"

// A FIFO in place of a file held the open for ever; a device read without
// end. Only regular files (links followed) open, and the check
// itself never waits.
TEST(RegularFile, OnlyRegularFilesOpenAndAFifoIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const plain = dir.path() + "/plain.xml";
    write_file(plain, "<actions/>");
    PlantedFifo fifo(dir.path() + "/fifo.xml");
    ASSERT_TRUE(fifo.Planted());
    ASSERT_TRUE(QFile::link(plain, dir.path() + "/to_plain.xml"));
    ASSERT_TRUE(QFile::link(dir.path() + "/fifo.xml", dir.path() + "/to_fifo.xml"));
    ASSERT_TRUE(QFile::link("/dev/zero", dir.path() + "/to_zero.xml"));

    struct Row
    {
        char const* what;
        QString path;
        bool opens;
        QString reason;
    };
    Row const rows[] = {
        {"a regular file", plain, true, ""},
        {"a link to one", dir.path() + "/to_plain.xml", true, ""},
        {"a FIFO", dir.path() + "/fifo.xml", false, "It is not a regular file."},
        {"a link to a FIFO", dir.path() + "/to_fifo.xml", false, "It is not a regular file."},
        {"a device that reads without end", dir.path() + "/to_zero.xml", false, "It is not a regular file."},
        {"a folder", dir.path(), false, "It is not a regular file."},
        {"nothing", dir.path() + "/missing.xml", false, "No such file or directory"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(is_regular_file(row.path), row.opens);
        QFile file(row.path);
        QString reason;
        bool opened = false;
        EXPECT_TRUE(fifo.ReturnsUnreleased([&] { opened = open_regular_file(file, &reason); }))
            << "the open waited on the FIFO";
        EXPECT_EQ(opened, row.opens);
        EXPECT_EQ(file.isOpen(), row.opens);
        EXPECT_EQ(reason.toStdString(), row.reason.toStdString());
        if (row.opens)
            EXPECT_EQ(file.readAll(), QByteArray("<actions/>"));
    }
}
