#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>

#include "common/painter/stroke/mouse_recorder.h"

namespace {

Mouse sample(float x, float y, float px, float py, float sx, float sy, bool moved, int buttons)
{
    Mouse m;
    m.mPos = Coord2d<float>(x, y);
    m.mPosPrev = Coord2d<float>(px, py);
    m.mPosPress = Coord2d<float>(sx, sy);
    m.mMoved = moved;
    m.mButtons = buttons;
    return m;
}

std::string written(MouseRecorder const& recorder)
{
    std::ostringstream os;
    recorder.Write(os);
    return os.str();
}

} // namespace

TEST(MouseRecorder, WritesTheExampleFileExactly)
{
    MouseRecorder recorder;
    recorder.mWidth = 1920;
    recorder.mHeight = 1080;
    recorder.mSamples.push_back(sample(512, 300, 510, 298, 400, 250, true, 1));
    recorder.mSamples.push_back(sample(515, 302, 512, 300, 400, 250, true, 1));
    EXPECT_EQ(written(recorder), "1920 1080 0 0 1 1 1 1 0 0\n"
                                 "512 300 510 298 400 250 1 1\n"
                                 "515 302 512 300 400 250 1 1\n");
}

TEST(MouseRecorder, NumbersKeepSixSignificantDigits)
{
    struct Row
    {
        float value;
        char const* text;
    };
    Row const rows[] = {{123.456789f, "123.457"}, {0.00001f, "1e-05"}, {1234567.0f, "1.23457e+06"},
                        {2.5f, "2.5"},         {3.0f, "3"},          {1234.5678f, "1234.57"}};
    for (Row const& row : rows) {
        MouseRecorder recorder;
        recorder.mWidth = 10;
        recorder.mHeight = 10;
        recorder.mSamples.push_back(sample(row.value, 0, 0, 0, 0, 0, false, 0));
        std::string const text = written(recorder);
        std::string const line = text.substr(text.find('\n') + 1);
        EXPECT_EQ(line, std::string(row.text) + " 0 0 0 0 0 0 0\n") << row.text;
    }
}

TEST(MouseRecorder, SaveThenLoadGivesTheSamplesBackWithFreshTimes)
{
    QTemporaryDir dir;
    QString const path = dir.filePath("rec.dat");
    MouseRecorder recorder;
    recorder.mWidth = 300;
    recorder.mHeight = 200;
    recorder.mTransform.angle = 15;
    recorder.mTransform.tx = -4.5;
    for (int i = 0; i < 5; ++i)
        recorder.mSamples.push_back(sample(10.25f * i, 20, 1, 2, 3, 4, i % 2 == 0, i < 4 ? 1 : 0));
    QString error;
    ASSERT_TRUE(recorder.Save(path, &error)) << error.toStdString();

    MouseRecorder loaded;
    ASSERT_TRUE(loaded.Load(path, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(loaded.mWidth, 300);
    EXPECT_EQ(loaded.mHeight, 200);
    EXPECT_EQ(loaded.mTransform.angle, 15);
    EXPECT_EQ(loaded.mTransform.tx, -4.5);
    ASSERT_EQ(loaded.mSamples.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        Mouse const& m = loaded.mSamples[i];
        EXPECT_EQ(m.mPos.x, 10.25f * i);
        EXPECT_EQ(m.mPosPress.y, 4);
        EXPECT_EQ(m.mMoved, i % 2 == 0);
        EXPECT_EQ(m.mButtons, i < 4 ? 1 : 0);
        EXPECT_EQ(m.mHistory.size(), std::size_t(Mouse::DEFAULT_HISTORY_CAPACITY));
    }
    EXPECT_EQ(written(loaded), written(recorder));
}

TEST(MouseRecorder, SaveToAnUnwritablePlaceIsReported)
{
    MouseRecorder recorder;
    recorder.mWidth = recorder.mHeight = 1;
    QString error;
    EXPECT_FALSE(recorder.Save("/nonexistent-folder/rec.dat", &error));
    EXPECT_EQ(error, "Unable to save the pointer recording to '/nonexistent-folder/rec.dat'.");
}

// Recording files are outside input: every damaged form is refused or cut
// with a message, and reading ends.
TEST(MouseRecorder, DamagedRecordingsAreRefusedWithAMessageAndNeverLoop)
{
    struct Row
    {
        char const* name;
        std::string text;
        bool accepted;
        std::size_t samples;
        char const* message; // a part of the message, or "" for none
    };
    std::string const header = "100 80 0 0 1 1 1 1 0 0\n";
    Row const rows[] = {
        {"header only", header, true, 0, ""},
        {"last line without its line feed", header + "1 2 3 4 5 6 1 1", true, 1, ""},
        {"blank lines between samples", header + "1 2 3 4 5 6 1 1\n\n1 2 3 4 5 6 0 0\n", true, 2, ""},
        {"last line cut before the buttons", header + "1 2 3 4 5 6 1 1\n1 2 3 4 5 6 1", true, 1, "cut short"},
        {"empty file", "", false, 0, "no header"},
        {"header with a zero width", "0 80 0 0 1 1 1 1 0 0\n", false, 0, "bad header"},
        {"header with a huge height", "100 99999999 0 0 1 1 1 1 0 0\n", false, 0, "bad header"},
        {"header with a word", "100 eighty 0 0 1 1 1 1 0 0\n", false, 0, "bad header"},
        {"header missing a value", "100 80 0 0 1 1 1 1 0\n", false, 0, "bad header"},
        {"header with nan", "100 80 0 nan 1 1 1 1 0 0\n", false, 0, "bad header"},
        {"bad token in a sample", header + "1 2 x 4 5 6 1 1\n1 2 3 4 5 6 1 1\n", false, 0, "line 2: bad number"},
        {"infinite position", header + "1 2 3 inf 5 6 1 1\n", false, 0, "bad number"},
        // Finite as written, infinite as the float a sample keeps: replayed
        // onto the canvas, and written back as a file that no longer reads.
        {"position beyond the float range", header + "1e39 2 3 4 5 6 1 1\n", false, 0, "line 2: bad number"},
        {"pressed position beyond the float range", header + "1 2 3 4 5 -3.5e38 1 1\n", false, 0, "bad number"},
        {"moved flag 2", header + "1 2 3 4 5 6 2 1\n", false, 0, "bad number"},
        {"unknown button", header + "1 2 3 4 5 6 1 9\n", false, 0, "bad number"},
        {"short line in the middle", header + "1 2 3\n1 2 3 4 5 6 1 1\n", false, 0, "line 2: wrong number"},
        {"extra field", header + "1 2 3 4 5 6 1 1 7\n", false, 0, "wrong number"},
        {"endless line", header + std::string(100000, '1'), false, 0, "line too long"},
    };
    for (Row const& row : rows) {
        std::istringstream is(row.text);
        MouseRecorder recorder;
        recorder.mSamples.push_back(Mouse());
        QString error;
        EXPECT_EQ(recorder.Read(is, &error), row.accepted) << row.name;
        EXPECT_EQ(recorder.mSamples.size(), row.samples) << row.name;
        if (*row.message)
            EXPECT_TRUE(error.contains(row.message)) << row.name << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.isEmpty()) << row.name << ": " << error.toStdString();
    }
}

TEST(MouseRecorder, AMissingFileIsReported)
{
    MouseRecorder recorder;
    QString error;
    EXPECT_FALSE(recorder.Load("/nonexistent-folder/rec.dat", &error));
    EXPECT_TRUE(error.contains("Unable to open the pointer recording"));
    EXPECT_TRUE(recorder.mSamples.empty());
}
