#include "common/painter/images/image.h"
#include "common/painter/images/image_one_frame.h"
#include "parameters/exec_in_thread.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using Box = BoundingBox<int>;

// Records the boxes a listener hears, and the threads it hears them on.
struct Heard
{
    std::mutex mutex;
    std::vector<Box> boxes;
    std::vector<QThread*> threads;

    Image::UpdatedCallback listener()
    {
        return [this](Box const box) {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.push_back(box);
            threads.push_back(QThread::currentThread());
        };
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return boxes.size();
    }
};

ColorA8 pixel(Image const& image, int x, int y)
{
    return image.mpPixels[y * image.mWidth + x];
}

TEST(Image, NewImageIsTransparentAndDirty)
{
    Image image(4, 3);
    EXPECT_EQ(image.mCount, 12);
    EXPECT_EQ(image.mFullWidth, 4);
    EXPECT_EQ(image.mFullHeight, 3);
    EXPECT_TRUE(image.mUpdated);
    EXPECT_EQ(image.mUpdatedBBox, Box(0, 0, 3, 2));
    EXPECT_TRUE(image.IsTransparent());
    EXPECT_EQ(image.mScale, 1.0f);
    EXPECT_EQ(image.mOpacity, 1.0f);
    EXPECT_EQ(Image::GetQImageFormat(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(Image::GetGLFormat(), 0x80E1u);
    EXPECT_EQ(Image::GetGLType(), 0x1401u);

    Image empty;
    EXPECT_EQ(empty.mpPixels, nullptr);
    EXPECT_EQ(empty.mCount, 0);
    EXPECT_FALSE(empty.mUpdated);
    EXPECT_TRUE(empty.mUpdatedBBox.IsEmpty());
}

TEST(Image, UpdateClampsToTheImageAndGrowsTheDirtyBox)
{
    struct Row
    {
        Box in;
        bool heard;
        Box reported;
    };
    Row const rows[] = {
        {{-5, -5, 3, 3}, true, {0, 0, 3, 3}},
        {{8, 8, 20, 20}, true, {8, 8, 9, 9}},
        {Box(), false, {}},
        {{20, 20, 30, 30}, false, {}},
        {{-10, 2, -1, 4}, false, {}},
        {{3, 5, 2, 6}, false, {}},
    };
    for (Row const& row : rows) {
        Image image(10, 10);
        image.ResetUpdate();
        Heard heard;
        image.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);
        image.Update(row.in);
        EXPECT_EQ(image.mUpdated, row.heard) << row.in;
        ASSERT_EQ(heard.count(), row.heard ? 1u : 0u) << row.in;
        if (row.heard) {
            EXPECT_EQ(heard.boxes[0], row.reported);
            EXPECT_EQ(image.mUpdatedBBox, row.reported);
        } else {
            EXPECT_TRUE(image.mUpdatedBBox.IsEmpty());
        }
    }

    Image image(10, 10);
    image.ResetUpdate();
    image.Update(Box(0, 0, 1, 1));
    image.Update(Box(5, 6, 7, 8));
    EXPECT_EQ(image.mUpdatedBBox, Box(0, 0, 7, 8));
    image.ResetUpdate();
    EXPECT_EQ(image.mUpdatedBBox, Box(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
    EXPECT_FALSE(image.mUpdated);

    Image none;
    Heard heard;
    none.AddUpdatedCallback(CALLBACKS_ANY_THREAD, heard.listener(), false);
    none.Update(Box(0, 0, 5, 5));
    EXPECT_EQ(heard.count(), 0u);
    EXPECT_FALSE(none.mUpdated);
}

TEST(Image, ResizeTellsListenersAndKeepsOpacity)
{
    Image image(2, 2);
    image.mOpacity = 0.25f;
    image.Fill(ColorA8(1, 2, 3, 4));
    Heard heard;
    image.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);

    image.Resize(4, 3);
    ASSERT_EQ(heard.count(), 1u);
    EXPECT_EQ(heard.boxes[0], Box(0, 0, 3, 2));
    EXPECT_EQ(image.mOpacity, 0.25f);
    EXPECT_EQ(image.mFillColor, ColorA8());
    EXPECT_TRUE(image.IsTransparent());
    EXPECT_EQ(image.mUpdatedBBox, Box(0, 0, 3, 2));

    image.mUpdated = false;
    image.mScale = 2.0f;
    image.Resize(0, 5);
    EXPECT_EQ(heard.count(), 1u);
    EXPECT_EQ(image.mpPixels, nullptr);
    EXPECT_EQ(image.mCount, 0);
    EXPECT_TRUE(image.mUpdatedBBox.IsEmpty());
    EXPECT_FALSE(image.mUpdated);
    EXPECT_EQ(image.mScale, 1.0f);
}

TEST(Image, FailedResizeLeavesTheOldImageIntact)
{
    // Negative sizes and products beyond an int pixel count are refused
    // before anything changes, as a failed allocation is.
    struct Size
    {
        int w, h;
    };
    for (Size const size : {Size{-1, 5}, Size{5, -1}, Size{65536, 65536}, Size{INT_MAX, 2}, Size{46341, 46341}}) {
        Image image(3, 2);
        image.Fill(ColorA8(9, 8, 7, 200));
        image.mUpdated = false;
        image.mUpdatedBBox = Box(1, 1, 1, 1);
        ColorA8* const pixels = image.mpPixels;
        Heard heard;
        image.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);
        EXPECT_THROW(image.Resize(size.w, size.h), std::bad_alloc) << size.w << " x " << size.h;
        EXPECT_EQ(image.mpPixels, pixels);
        EXPECT_EQ(image.mCount, 6);
        EXPECT_EQ(image.mWidth, 3);
        EXPECT_EQ(image.mHeight, 2);
        EXPECT_EQ(image.mFullWidth, 3);
        EXPECT_EQ(image.mFullHeight, 2);
        EXPECT_EQ(image.mFillColor, ColorA8(9, 8, 7, 200));
        EXPECT_EQ(image.mUpdatedBBox, Box(1, 1, 1, 1));
        EXPECT_FALSE(image.mUpdated);
        EXPECT_EQ(pixel(image, 2, 1), ColorA8(9, 8, 7, 200));
        EXPECT_EQ(heard.count(), 0u);
    }
    EXPECT_THROW(Image(-3, 3), std::bad_alloc);
}

TEST(Image, CopyIsBlankButSharesListeners)
{
    Image image(5, 5);
    image.Fill(ColorA8(10, 20, 30, 40));
    image.mOpacity = 0.5f;
    image.mScale = 2.0f;
    image.ResetUpdate();
    image.Update(Box(1, 1, 2, 2));
    Heard heard;
    auto handle = image.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);

    Image copy(image);
    EXPECT_EQ(copy.mWidth, 5);
    EXPECT_EQ(copy.mHeight, 5);
    EXPECT_NE(copy.mpPixels, image.mpPixels);
    EXPECT_TRUE(copy.IsTransparent());
    EXPECT_EQ(copy.mFillColor, ColorA8(10, 20, 30, 40));
    EXPECT_EQ(copy.mUpdatedBBox, Box(1, 1, 2, 2));
    EXPECT_TRUE(copy.mUpdated);
    EXPECT_EQ(copy.mScale, 2.0f);
    EXPECT_EQ(copy.mOpacity, 0.5f);

    copy.Update(Box(0, 0, 0, 0));
    image.Update(Box(4, 4, 4, 4));
    EXPECT_EQ(heard.count(), 2u);

    // A disconnected listener is skipped by both images.
    auto const record = handle.lock();
    ASSERT_TRUE(record);
    record->mDisabled = true;
    copy.Update(Box(0, 0, 0, 0));
    image.Update(Box(0, 0, 0, 0));
    EXPECT_EQ(heard.count(), 2u);
}

TEST(Image, MoveLeavesTheSourceEmptyWithItsListeners)
{
    Image source(3, 3);
    source.Fill(ColorA8(5, 5, 5, 5));
    source.mOpacity = 0.3f;
    Heard heard;
    source.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);

    Image moved(std::move(source));
    EXPECT_EQ(moved.mWidth, 3);
    EXPECT_EQ(pixel(moved, 2, 2), ColorA8(5, 5, 5, 5));
    EXPECT_EQ(moved.mOpacity, 0.3f);
    EXPECT_EQ(source.mpPixels, nullptr);
    EXPECT_EQ(source.mCount, 0);
    EXPECT_EQ(source.mWidth, 0);
    EXPECT_EQ(source.mHeight, 0);
    EXPECT_EQ(source.mScale, 1.0f);
    EXPECT_EQ(source.mOpacity, 1.0f);

    moved.Update(Box(0, 0, 0, 0));
    EXPECT_EQ(heard.count(), 0u);
    source.Resize(1, 1);
    EXPECT_EQ(heard.count(), 1u);

    Image assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.mWidth, 3);
    EXPECT_EQ(moved.mWidth, 0);
}

TEST(Image, SwapExchangesPicturesButNotListeners)
{
    Image artwork(4, 4), temp(4, 4);
    artwork.Fill(ColorA8(1, 1, 1, 1));
    temp.Fill(ColorA8(2, 3, 4, 5));
    artwork.ResetUpdate();
    temp.ResetUpdate();
    temp.Update(Box(1, 2, 3, 3));
    Heard heard;
    artwork.AddUpdatedCallback(CALLBACKS_ANY_THREAD, heard.listener(), false);
    ColorA8* const artworkPixels = artwork.mpPixels;

    artwork.Swap(temp);
    EXPECT_EQ(heard.count(), 0u);
    EXPECT_EQ(temp.mpPixels, artworkPixels);
    EXPECT_EQ(artwork.mFillColor, ColorA8(2, 3, 4, 5));
    EXPECT_EQ(temp.mFillColor, ColorA8(1, 1, 1, 1));
    EXPECT_EQ(artwork.mUpdatedBBox, Box(1, 2, 3, 3));
    EXPECT_TRUE(artwork.mUpdated);
    EXPECT_FALSE(temp.mUpdated);
    artwork.Update(Box(0, 0, 0, 0));
    EXPECT_EQ(heard.count(), 1u);
}

TEST(Image, NonTransparentBox)
{
    struct Row
    {
        int w, h;
        std::vector<std::pair<int, int>> opaque;
        Box expected;
    };
    Row const rows[] = {
        {8, 6, {}, {8, 6, 0, 0}},
        {8, 6, {{2, 3}}, {2, 3, 2, 3}},
        {8, 6, {{0, 0}}, {0, 0, 0, 0}},
        {8, 6, {{1, 4}, {6, 2}}, {1, 2, 6, 4}},
        {3, 0, {}, {3, 0, 0, 0}},
    };
    for (Row const& row : rows) {
        Image image(row.w, row.h);
        for (auto const& xy : row.opaque)
            image.mpPixels[xy.second * row.w + xy.first] = ColorA8(0, 0, 0, 1);
        EXPECT_EQ(image.GetNonTransparentBBox(), row.expected) << row.w << " x " << row.h;
        EXPECT_TRUE(image.GetNonTransparentBBox().IsEmpty() == row.opaque.empty());
    }
}

// A 0 x 0 image has no pixel, so its box must not claim pixel (0, 0).
TEST(Image, NonTransparentBoxOfAnImageWithoutPixelsIsEmpty)
{
    Image image(0, 0);
    EXPECT_TRUE(image.GetNonTransparentBBox().IsEmpty());
    EXPECT_EQ(image.GetNonTransparentBBox(), Box());
    EXPECT_TRUE(image.IsTransparent());
}

TEST(Image, FillsAndChessboard)
{
    for (ColorA8 const color : {ColorA8(7, 7, 7, 7), ColorA8(1, 2, 3, 4)}) {
        Image image(4, 4);
        image.mWidth = 2;
        image.mHeight = 2;
        image.Fill(color);
        EXPECT_EQ(image.mFillColor, color);
        for (int i = 0; i < image.mCount; ++i)
            ASSERT_EQ(image.mpPixels[i], color) << i;

        image.mWidth = 4;
        image.mHeight = 4;
        image.FillBBox(Box(1, 1, 2, 3), ColorA8(9, 9, 9, 9));
        image.FillBBox(Box(), ColorA8(0, 0, 0, 0));
        image.FillBBox(Box(3, 0, 2, 0), ColorA8(0, 0, 0, 0));
        EXPECT_EQ(image.mFillColor, color);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(pixel(image, x, y), x >= 1 && x <= 2 && y >= 1 ? ColorA8(9, 9, 9, 9) : color) << x << "," << y;
    }

    Image board(5, 3);
    board.Fill(ColorA8(1, 1, 1, 1));
    ColorA8 const a(255, 0, 0, 255), b(0, 255, 0, 255);
    board.FillChessboard(2, a, b);
    EXPECT_EQ(board.mFillColor, ColorA8());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(board, x, y), ((x / 2 + y / 2) % 2) ? a : b) << x << "," << y;
}

TEST(Image, DrawLineSetsTheBresenhamPixelsInsideTheImage)
{
    struct Row
    {
        int w, h;
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> set;
    };
    Row const rows[] = {
        {5, 5, 0, 0, 0, 0, {{0, 0}}},
        {2, 1, -3, 0, 3, 0, {{0, 0}, {1, 0}}},
        {5, 3, 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {5, 3, 4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {3, 3, 2, -5, 2, 9, {{2, 0}, {2, 1}, {2, 2}}},
    };
    ColorA8 const c(1, 2, 3, 4);
    for (Row const& row : rows) {
        Image image(row.w, row.h);
        image.DrawLine(row.x0, row.y0, row.x1, row.y1, c);
        for (int y = 0; y < row.h; ++y) {
            for (int x = 0; x < row.w; ++x) {
                bool const expected = std::find(row.set.begin(), row.set.end(), std::make_pair(x, y)) != row.set.end();
                EXPECT_EQ(pixel(image, x, y) == c, expected)
                    << "(" << row.x0 << "," << row.y0 << ")-(" << row.x1 << "," << row.y1 << ") at " << x << "," << y;
            }
        }
    }

    Image rect(5, 4);
    rect.DrawRectangle(1, 1, 3, 2, c);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixel(rect, x, y) == c, x >= 1 && x <= 3 && y >= 1 && y <= 2) << x << "," << y;
}

TEST(Image, CopyOperations)
{
    Image a(4, 3), b(4, 3);
    for (int i = 0; i < b.mCount; ++i)
        b.mpPixels[i] = ColorA8(i, i, i, 255);
    b.mFillColor = ColorA8(3, 3, 3, 3);
    a.mOpacity = 0.5f;
    a.CopyFrom(b);
    EXPECT_EQ(a.mFillColor, ColorA8(3, 3, 3, 3));
    EXPECT_EQ(a.mOpacity, 0.5f);
    EXPECT_EQ(pixel(a, 3, 2), ColorA8(11, 11, 11, 255));

    Image c(4, 3);
    c.CopyBBoxFrom(b, Box(1, 1, 2, 2));
    c.CopyBBoxFrom(b, Box());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(c, x, y), (x >= 1 && x <= 2 && y >= 1) ? pixel(b, x, y) : ColorA8()) << x << "," << y;

    Image d(2, 2);
    d.CopyBBoxFromOffset(b, Coord2d<int>(2, 1), Box(0, 0, 1, 1));
    EXPECT_EQ(pixel(d, 0, 0), pixel(b, 2, 1));
    EXPECT_EQ(pixel(d, 1, 1), pixel(b, 3, 2));
}

TEST(Image, CopyOutsideAKeptBoxTakesExactlyTheRestOfTheBox)
{
    int const w = 60, h = 70;
    Image from(w, h);
    for (int i = 0; i < from.mCount; ++i)
        from.mpPixels[i] = ColorA8(i & 255, (i >> 8) & 255, (i >> 16) & 255, 255);
    struct Case
    {
        char const* what;
        Box box;
        Box keep;
    };
    Case const cases[] = {
        {"nothing kept", Box(0, 0, w - 1, h - 1), Box()},
        {"a hole in the middle", Box(0, 0, w - 1, h - 1), Box(8, 10, 50, 60)},
        {"the whole box kept", Box(10, 10, 40, 30), Box(0, 0, w - 1, h - 1)},
        {"a corner kept", Box(2, 3, 56, 65), Box(0, 50, 20, h - 1)},
        {"whole rows kept", Box(1, 1, 58, 68), Box(0, 20, w - 1, 40)},
        {"whole columns kept", Box(1, 1, 58, 68), Box(20, 0, 30, h - 1)},
        {"a kept box apart", Box(0, 0, 19, 19), Box(30, 30, 40, 40)},
        {"kept along the edges", Box(0, 0, w - 1, h - 1), Box(0, 0, w - 1, 0)},
        {"an empty box", Box(), Box(0, 0, 10, 10)},
    };
    ColorA8 const before(1, 2, 3, 4);
    for (Case const& c : cases) {
        Image to(w, h);
        to.Fill(before);
        to.CopyBBoxFromOutside(from, c.box, c.keep);
        int wrong = 0;
        for (int y = 0; y < h && wrong == 0; ++y)
            for (int x = 0; x < w; ++x) {
                bool const copied = !c.box.IsEmpty() && c.box.Contains(x, y) && !c.keep.Contains(x, y);
                if (pixel(to, x, y) != (copied ? pixel(from, x, y) : before)) {
                    ADD_FAILURE() << c.what << ": pixel (" << x << ", " << y << ")";
                    ++wrong;
                    break;
                }
            }
    }
}

TEST(Image, PrintWritesRowsOfRedGreenBlueAlpha)
{
    Image image(2, 1);
    image.mpPixels[0] = ColorA8(0, 0, 255, 255);
    image.mpPixels[1] = ColorA8(10, 20, 30, 40);
    std::ostringstream os;
    os << image;
    EXPECT_EQ(os.str(), "Image[2, 1]\n  [0]: (255,  0,  0,255)' ( 30, 20, 10, 40)'\n");

    std::ostringstream none;
    Image(3, 0).Print(none);
    EXPECT_EQ(none.str(), "Image[3, 0]\n");
}

TEST(Image, PremultiplyAndUnpremultiply)
{
    Image image(1, 1);
    image.mpPixels[0] = ColorA8(200, 100, 50, 128);
    image.PremultiplyAlpha();
    EXPECT_EQ(image.mpPixels[0], ColorA8(100, 50, 25, 128));
    image.UnpremultiplyAlpha();
    EXPECT_EQ(image.mpPixels[0], ColorA8(199, 99, 49, 128));

    image.mpPixels[0] = ColorA8(9, 8, 7, 0);
    image.UnpremultiplyAlpha();
    EXPECT_EQ(image.mpPixels[0], ColorA8(9, 8, 7, 0));
}

// Turning premultiplied pixels into straight ones must not darken opaque ones.
TEST(Image, UnpremultiplyKeepsOpaquePixels)
{
    Image image(256, 1);
    for (int i = 0; i < 256; ++i)
        image.mpPixels[i] = ColorA8(i, 255 - i, i / 2, 255);
    image.UnpremultiplyAlpha();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(image.mpPixels[i], ColorA8(i, 255 - i, i / 2, 255)) << i;
}

TEST(Image, CallNowRegistration)
{
    Image image(3, 2);
    Heard now, later, never;
    image.AddUpdatedCallback(QThread::currentThread(), now.listener(), true);
    ASSERT_EQ(now.count(), 1u);
    EXPECT_EQ(now.boxes[0], Box(0, 0, 2, 1));
    image.AddUpdatedCallback(QThread::currentThread(), never.listener(), false);
    EXPECT_EQ(never.count(), 0u);

    QThread worker;
    worker.start();
    image.AddUpdatedCallback(&worker, later.listener(), true);
    EXPECT_TRUE(process_events_until([&] { return later.count() == 1; }));
    EXPECT_EQ(later.boxes[0], Box(0, 0, 2, 1));
    EXPECT_EQ(later.threads[0], &worker);
    worker.quit();
    worker.wait();

    Image none;
    Heard zero;
    none.AddUpdatedCallback(QThread::currentThread(), zero.listener(), true);
    ASSERT_EQ(zero.count(), 1u);
    EXPECT_EQ(zero.boxes[0], Box(0, 0, -1, -1));
}

TEST(Image, ListenersRunOnTheirThreads)
{
    QThread worker;
    worker.start();
    Image image(10, 10);
    Heard mine, any, theirs;
    image.AddUpdatedCallback(QThread::currentThread(), mine.listener(), false);
    image.AddUpdatedCallback(CALLBACKS_ANY_THREAD, any.listener(), false);
    image.AddUpdatedCallback(&worker, theirs.listener(), false);

    image.Update(Box(-5, -5, 3, 3));
    // The updating thread's listeners and the any-thread ones have run.
    ASSERT_EQ(mine.count(), 1u);
    ASSERT_EQ(any.count(), 1u);
    EXPECT_EQ(mine.threads[0], QThread::currentThread());
    EXPECT_EQ(any.threads[0], QThread::currentThread());
    ASSERT_TRUE(process_events_until([&] { return theirs.count() == 1; }));
    EXPECT_EQ(theirs.boxes[0], Box(0, 0, 3, 3));
    EXPECT_EQ(theirs.threads[0], &worker);

    // Updated from the worker: the any-thread listener runs there at once,
    // the main thread's is posted to the main thread.
    std::atomic<bool> done{false};
    exec_in_thread(
        &worker,
        [&] {
            image.Update(Box(8, 8, 20, 20));
            done = true;
        },
        false, "");
    ASSERT_TRUE(process_events_until([&] { return done.load() && mine.count() == 2; }));
    EXPECT_EQ(mine.threads[1], QThread::currentThread());
    EXPECT_EQ(mine.boxes[1], Box(8, 8, 9, 9));
    EXPECT_EQ(any.threads[1], &worker);
    EXPECT_EQ(theirs.threads[1], &worker);
    worker.quit();
    worker.wait();
}

TEST(Image, ListenerMayUpdateAndRegisterOnTheSameImage)
{
    Image image(4, 4);
    Heard later;
    int calls = 0;
    image.AddUpdatedCallback(QThread::currentThread(),
                             [&](Box const) {
                                 if (++calls == 1) {
                                     image.AddUpdatedCallback(QThread::currentThread(), later.listener(), false);
                                     image.Update(Box(0, 0, 0, 0));
                                 }
                             },
                             false);
    image.Update(Box(1, 1, 1, 1));
    EXPECT_EQ(calls, 2);
    // Registered during the walk: heard the nested update, not the first.
    EXPECT_EQ(later.count(), 1u);
}

TEST(Image, ThrowingListenerReachesTheCallerAndLeavesTheListUsable)
{
    Image image(2, 2);
    bool fail = true;
    int calls = 0;
    image.AddUpdatedCallback(QThread::currentThread(),
                             [&](Box const) {
                                 ++calls;
                                 if (fail)
                                     throw std::runtime_error("listener failed");
                             },
                             false);
    EXPECT_THROW(image.Update(Box(0, 0, 1, 1)), std::runtime_error);
    EXPECT_TRUE(image.mUpdated);
    EXPECT_FALSE(image.mUpdatedCallbacks.IsProcessing());
    fail = false;
    image.Update(Box(0, 0, 1, 1));
    EXPECT_EQ(calls, 2);
}

TEST(Image, CopyCallbacksToSharesTheRecords)
{
    Image a(2, 2), b(2, 2);
    Heard heard;
    a.AddUpdatedCallback(QThread::currentThread(), heard.listener(), false);
    b.mUpdatedCallbacks.SetBlocked(true);
    a.CopyCallbacksTo(b);
    EXPECT_FALSE(b.mUpdatedCallbacks.IsBlocked());
    b.Update(Box(0, 0, 0, 0));
    EXPECT_EQ(heard.count(), 1u);
    a.CopyCallbacksTo(a);
    a.Update(Box(0, 0, 0, 0));
    EXPECT_EQ(heard.count(), 2u);
}

} // namespace
