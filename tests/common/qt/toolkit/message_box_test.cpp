#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QThread>
#include <QWidget>
#include <memory>
#include <new>
#include <stdexcept>

#include "common/qt/toolkit/message_box.h"
#include "message_capture.h"

namespace {

class ApplicationName
{
public:
    explicit ApplicationName(QString const& name)
        : mOld(QCoreApplication::applicationName())
    {
        QCoreApplication::setApplicationName(name);
    }
    ~ApplicationName() { QCoreApplication::setApplicationName(mOld); }

private:
    QString mOld;
};

TEST(MessageBox, EachHelperShowsItsKindTitledWithTheApplicationName)
{
    ApplicationName name("Vellora");
    MessageCapture capture;
    show_info("info");
    show_warning("warning");
    show_error("error");

    auto const messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    MessageKind const kinds[] = {MessageKind::Information, MessageKind::Warning, MessageKind::Critical};
    char const* const texts[] = {"info", "warning", "error"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].kind, kinds[i]);
        EXPECT_EQ(messages[i].title, "Vellora");
        EXPECT_EQ(messages[i].text, texts[i]);
    }
}

TEST(MessageBox, ExceptionErrorNamesMemoryShortageAndOtherwiseTheExceptionText)
{
    struct Row
    {
        std::shared_ptr<std::exception> exception;
        QString message;
        QString expected;
    };
    Row const rows[] = {
        {std::make_shared<std::bad_alloc>(), "Unable to undo your action.",
         "Unable to undo your action.\n\nError: Not enough memory"},
        {std::make_shared<std::runtime_error>("disk full"), "Unable to save.", "Unable to save.\n\nError: disk full"},
        // The pattern is filled in one pass: markers in the message stay.
        {std::make_shared<std::runtime_error>("x"), "100%2 done %1", "100%2 done %1\n\nError: x"},
    };
    MessageCapture capture;
    for (Row const& row : rows) {
        EXPECT_EQ(exception_error_text(*row.exception, row.message), row.expected);
        show_exception_error(*row.exception, row.message);
        show_exception_error(row.message, *row.exception);
    }
    auto const messages = capture.Messages();
    ASSERT_EQ(messages.size(), 6u);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].kind, MessageKind::Critical);
        EXPECT_EQ(messages[i].text, rows[i / 2].expected);
    }
}

TEST(MessageBox, CalledOffTheGuiThreadTheMessageIsShownOnTheGuiThread)
{
    MessageCapture capture;
    QThread* shownOn = nullptr;
    MessageSink const inner = set_message_sink([&](MessageKind, QString const&, QString const&) {
        shownOn = QThread::currentThread();
    });
    std::unique_ptr<QThread> worker(QThread::create([] { show_error("from a worker"); }));
    worker->start();
    ASSERT_TRUE(worker->wait(5000));
    // Posted, not shown yet: the GUI thread has not run its events.
    EXPECT_EQ(shownOn, nullptr);
    EXPECT_TRUE(process_events_until([&] { return shownOn != nullptr; }));
    EXPECT_EQ(shownOn, qApp->thread());
    set_message_sink(inner);
}

// A server's reply reaches the boxes as a message: nested tables and a
// picture named by a local path are text, not markup to lay out or load.
TEST(MessageBox, AMessageOfNestedTablesAndALocalPictureIsShownAsPlainTextInABoundedTime)
{
    QTemporaryDir local;
    QString const picture = local.path() + "/big.png";
    QImage big(1600, 1600, QImage::Format_RGB32);
    big.fill(Qt::red);
    ASSERT_TRUE(big.save(picture));
    QString text = "<img src='" + picture + "'>";
    while (text.size() < 2000)
        text += "<table><tr><td>";

    // The boxes the program opens, not a capture of their texts.
    MessageSink const previous = set_message_presenter({});
    install_message_boxes();
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
    bool picturesInDocument = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = box->text();
        format = box->textFormat();
        size = box->sizeHint();
        for (QTextDocument const* const document : box->findChildren<QTextDocument*>())
            for (QTextFormat const& f : document->allFormats())
                picturesInDocument = picturesInDocument || f.isImageFormat();
        box->done(QMessageBox::Ok);
        poll.stop();
    });
    poll.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    show_error(text);
    EXPECT_LT(elapsed.elapsed(), 5000);
    set_message_presenter(previous);

    EXPECT_EQ(shown, text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_FALSE(picturesInDocument);
    EXPECT_LT(size.height(), 1600);
}

TEST(MessageBox, DialogParentIsTheRegisteredWidgetUntilItIsDeleted)
{
    auto widget = std::make_unique<QWidget>();
    EXPECT_EQ(dialog_parent(widget.get()), widget.get());
    EXPECT_EQ(dialog_parent(), widget.get());
    widget.reset();
    EXPECT_EQ(dialog_parent(), nullptr);

    QWidget other;
    set_dialog_parent(&other);
    EXPECT_EQ(dialog_parent(), &other);
    set_dialog_parent(nullptr);
    EXPECT_EQ(dialog_parent(), nullptr);
}

} // namespace
