#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/qt/dialogs/dialog_tutorial.h"
#include "scoped_dpi.h"
#include "scoped_env.h"
#include "test_support.h"

namespace {

QByteArray page_png(QColor const& colour)
{
    QImage image(120, 70, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DialogTutorial, PagesGoInNameOrderAndTheButtonsFollowThePage)
{
    QTemporaryDir resources;
    ScopedEnv env("VELLORA_RESOURCES_DIR", resources.path().toUtf8());
    ScopedDpi dpi(ScopedDpi::Base);
    DialogTutorial tutorial(nullptr);
    EXPECT_EQ(tutorial.size(), QSize(1200, 700));
    EXPECT_TRUE(tutorial.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(tutorial.windowType(), Qt::Popup);
    QImage const fallback(":/images/tutorial_default.png");
    ASSERT_FALSE(fallback.isNull());

    // No folder: the default picture, no paging.
    tutorial.Display(true);
    EXPECT_EQ(tutorial.CurrentPicture(), fallback);
    EXPECT_FALSE(tutorial.GetPreviousButton()->isEnabled());
    EXPECT_FALSE(tutorial.GetNextButton()->isEnabled());
    tutorial.close();

    QString const folder = resources.path() + "/Tutorial";
    write_file(folder + "/b.png", page_png(Qt::green));
    write_file(folder + "/A.png", page_png(Qt::red));
    write_file(folder + "/c.png", "not a picture");
    tutorial.Display();
    ASSERT_EQ(tutorial.GetPages().size(), 3);
    EXPECT_TRUE(tutorial.GetPages()[0].endsWith("/A.png"));
    EXPECT_TRUE(tutorial.GetPages()[1].endsWith("/b.png"));
    struct Step
    {
        char const* click; // "next", "previous" or none
        unsigned page;
        bool previous;
        bool next;
        QColor colour; // invalid: the default picture
    };
    Step const steps[] = {
        {"", 0, false, true, Qt::red},        {"next", 1, true, true, Qt::green},
        {"next", 2, true, false, QColor()},   {"next", 2, true, false, QColor()},
        {"previous", 1, true, true, Qt::green},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.page);
        if (QString(step.click) == "next")
            tutorial.GetNextButton()->click();
        else if (QString(step.click) == "previous")
            tutorial.GetPreviousButton()->click();
        EXPECT_EQ(tutorial.GetCurrentPage(), step.page);
        EXPECT_EQ(tutorial.GetPreviousButton()->isEnabled(), step.previous);
        EXPECT_EQ(tutorial.GetNextButton()->isEnabled(), step.next);
        QImage const picture = tutorial.CurrentPicture();
        if (step.colour.isValid())
            EXPECT_EQ(picture.pixelColor(5, 5), step.colour);
        else
            EXPECT_EQ(picture, fallback);
    }
    // Every showing starts again at the first page.
    tutorial.close();
    tutorial.Display();
    EXPECT_EQ(tutorial.GetCurrentPage(), 0u);
    // The close button closes it.
    tutorial.GetCloseButton()->click();
    EXPECT_FALSE(tutorial.isVisible());
}

// Every paint read the page's file from disk again.
TEST(DialogTutorial, APageIsReadWhenTurnedToNotAtEveryPaint)
{
    QTemporaryDir resources;
    ScopedEnv env("VELLORA_RESOURCES_DIR", resources.path().toUtf8());
    ScopedDpi dpi(ScopedDpi::Base);
    QString const page = resources.path() + "/Tutorial/A.png";
    write_file(page, page_png(Qt::red));
    DialogTutorial tutorial(nullptr);
    tutorial.Display(true);
    ASSERT_TRUE(QFile::remove(page));
    QImage const shown = tutorial.grab().toImage();
    EXPECT_EQ(shown.pixelColor(600, 350), QColor(Qt::red));
    tutorial.close();
}

// The program shipped no pages: the tutorial showed only its placeholder.
TEST(DialogTutorial, TheShippedPagesShowAtTheWindowsSizeAndPageThrough)
{
    ScopedEnv env("VELLORA_RESOURCES_DIR", VELLORA_SOURCE_RESOURCES);
    ScopedDpi dpi(ScopedDpi::Base);
    DialogTutorial tutorial(nullptr);
    tutorial.Display(true);
    QStringList const pages = tutorial.GetPages();
    ASSERT_GE(pages.size(), 2);
    QImage const fallback(":/images/tutorial_default.png");
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(pages[i].toStdString());
        QImage const picture = tutorial.CurrentPicture();
        EXPECT_EQ(picture.size(), QSize(1200, 700));
        EXPECT_NE(picture, fallback);
        EXPECT_EQ(tutorial.GetNextButton()->isEnabled(), i + 1 < pages.size());
        tutorial.GetNextButton()->click();
    }
    tutorial.close();
}

} // namespace
