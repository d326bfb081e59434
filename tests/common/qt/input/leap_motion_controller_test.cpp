#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QHostAddress>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "common/qt/input/leap_motion_controller.h"
#include "settings/settings.h"

namespace {

constexpr int kWaitMs = 10000;

QString fixture(QString const& name)
{
    QFile file(qEnvironmentVariable("VELLORA_SOURCE_DIR") + "/tests/data/leap/" + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

void store_leap_settings(bool enabled, bool twoFingers)
{
    Settings settings;
    settings.BeginGroup("leap");
    settings.setValue("enabled", enabled ? "1" : "0");
    settings.setValue("mouse_press", twoFingers ? "1" : "0");
    settings.endGroup();
}

struct Click
{
    QEvent::Type type;
    QPoint position;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
};

// Keeps the presses and releases it is given.
class ClickRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    std::vector<Click> clicks;

protected:
    void mousePressEvent(QMouseEvent* event) override { Record(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { Record(event); }

private:
    void Record(QMouseEvent* event) { clicks.push_back({event->type(), event->pos(), event->button(), event->buttons()}); }
};

// Runs the work it is given when pressed.
class PressAction : public QWidget
{
public:
    using QWidget::QWidget;
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent*) override { onPress(); }
};

// The service on the loopback address, replaying the frames a test gives it.
class LeapControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* client = server.nextPendingConnection()) {
                clients.emplace_back(client);
                QObject::connect(client, &QWebSocket::textMessageReceived,
                                 [this](QString const& message) { received << message; });
            }
        });
        window = std::make_unique<QWidget>();
        QRect const screen = window->screen()->geometry();
        window->setGeometry(screen);
        recorder = new ClickRecorder(window.get());
        recorder->setGeometry(0, 0, screen.width(), screen.height());
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_EQ(QApplication::activeWindow(), window.get());
        width = screen.width();
        height = screen.height();
    }

    void TearDown() override
    {
        controller.reset();
        window.reset();
    }

    // A controller connected to the server, its greeting read.
    QWebSocket* Start(bool twoFingers)
    {
        store_leap_settings(true, twoFingers);
        controller = std::make_unique<LeapMotionController>(window.get(), server.serverPort());
        frames = std::make_unique<QSignalSpy>(controller.get(), &LeapMotionController::FrameReceived);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !received.isEmpty(); }, kWaitMs));
        return clients.empty() ? nullptr : clients.back().get();
    }

    // Sends the messages and waits for the frames that decode from them.
    Leap::Frame Replay(QStringList const& messages, int framesExpected = 1)
    {
        int const before = frames->count();
        for (QString const& message : messages)
            clients.back()->sendTextMessage(message);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames->count() >= before + framesExpected; }, kWaitMs));
        EXPECT_EQ(frames->count(), before + framesExpected);
        if (frames->isEmpty())
            return {};
        return frames->last().at(0).value<Leap::Frame>();
    }

    QPoint At(float nx, float ny) const { return QPoint(int(width * nx), int(height * ny)); }

    QWebSocketServer server{"leap", QWebSocketServer::NonSecureMode};
    std::vector<std::unique_ptr<QWebSocket>> clients;
    QStringList received;
    std::unique_ptr<QWidget> window;
    ClickRecorder* recorder = nullptr;
    std::unique_ptr<LeapMotionController> controller;
    std::unique_ptr<QSignalSpy> frames;
    int width = 0;
    int height = 0;
};

} // namespace

TEST_F(LeapControllerTest, ConnectsToTheLoopbackAddressItselfAndAsksForGestures)
{
    QWebSocket* client = Start(false);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->requestUrl().toString().toStdString(),
              QString("ws://127.0.0.1:%1/v2.json").arg(server.serverPort()).toStdString());
    EXPECT_EQ(received.first().toStdString(), "{\"enableGestures\": true}");
    // Then a heartbeat, again and again while connected.
    ASSERT_TRUE(QTest::qWaitFor([this] { return received.size() >= 3; }, kWaitMs));
    EXPECT_EQ(received.at(1).toStdString(), "{\"heartbeat\": true}");
    EXPECT_EQ(received.at(2).toStdString(), "{\"heartbeat\": true}");
}

TEST_F(LeapControllerTest, DisablingClosesWithNormalClosureAndEnablingReconnects)
{
    QWebSocket* first = Start(false);
    ASSERT_NE(first, nullptr);
    QSignalSpy closed(first, &QWebSocket::disconnected);
    store_leap_settings(false, false);
    controller->LoadSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.count() == 1; }, kWaitMs));
    EXPECT_EQ(first->closeCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_EQ(clients.size(), 1u);

    // Reading the same settings again changes nothing; turning it on connects anew.
    controller->LoadSettings();
    received.clear();
    store_leap_settings(true, false);
    controller->LoadSettings();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !received.isEmpty(); }, kWaitMs));
    EXPECT_EQ(clients.size(), 2u);
    EXPECT_EQ(received.first().toStdString(), "{\"enableGestures\": true}");
}

TEST_F(LeapControllerTest, RecordedFramesMoveTheCursorToTheFrontmostTip)
{
    struct Row
    {
        char const* file;
        int frontmost;
        QPoint cursor;
    };
    Row const rows[] = {
        {"centre_tip.json", 0, At(0.5f, 0.5f)},
        {"three_fingers.json", 1, At(0, 0)},
        {"two_fingers.json", 0, At(0.75f, 0.25f)},
    };
    ASSERT_NE(Start(false), nullptr);
    for (Row const& row : rows) {
        Leap::Frame const frame = Replay({fixture(row.file)});
        EXPECT_EQ(frame.frontmostPointable, row.frontmost) << row.file;
        EXPECT_EQ(QCursor::pos(), row.cursor) << row.file;
    }
    EXPECT_TRUE(recorder->clicks.empty());
}

TEST_F(LeapControllerTest, AMessageSplitOverSeveralFramesDecodesWhole)
{
    QWebSocket* client = Start(false);
    ASSERT_NE(client, nullptr);
    client->setOutgoingFrameSize(64);
    QString const message = fixture("three_fingers.json");
    ASSERT_GT(message.toUtf8().size(), 10 * 64);
    Leap::Frame const frame = Replay({message});
    EXPECT_EQ(frame.pointables.size(), 3u);
    EXPECT_EQ(frame.hands.size(), 2u);
    EXPECT_EQ(QCursor::pos(), At(0, 0));
}

TEST_F(LeapControllerTest, ATipOutsideTheBoxPutsTheCursorOnTheScreenEdge)
{
    ASSERT_NE(Start(false), nullptr);
    // Normalized to (2.5, -0.5).
    Replay({fixture("outside_box.json")});
    EXPECT_EQ(QCursor::pos(), QPoint(width - 1, 0));
}

TEST_F(LeapControllerTest, ADegenerateInteractionBoxMovesNothingAndPressesNothing)
{
    ASSERT_NE(Start(true), nullptr);
    QPoint const still(123, 45);
    QCursor::setPos(still);
    Leap::Frame const frame = Replay({fixture("no_box.json")});
    EXPECT_EQ(frame.pointables.size(), 2u);
    EXPECT_EQ(frame.size.x, 0);
    EXPECT_EQ(QCursor::pos(), still);
    EXPECT_TRUE(recorder->clicks.empty());
}

TEST_F(LeapControllerTest, OversizedAndNonFiniteMessagesAreDroppedAndThePointerStays)
{
    ASSERT_NE(Start(true), nullptr);
    QPoint const still(123, 45);
    QCursor::setPos(still);
    QString const centre = fixture("centre_tip.json");
    QString const twoFingers = fixture("two_fingers.json");
    QString infinite = twoFingers;
    infinite.replace("[50, 250, -20]", "[50, 1e300, -20]");
    QString notANumber = twoFingers;
    notANumber.replace("[50, 250, -20]", "[50, NaN, -20]");
    ASSERT_NE(infinite, twoFingers);
    ASSERT_NE(notANumber, twoFingers);
    // Only the last, with no pointable, is a frame.
    Leap::Frame const frame = Replay({centre + QString(300 * 1024, ' '), twoFingers + QString(300 * 1024, '\n'),
                                      infinite, notANumber, "{\"pointables\": []}"});
    EXPECT_TRUE(frame.pointables.empty());
    EXPECT_EQ(QCursor::pos(), still);
    EXPECT_TRUE(recorder->clicks.empty());
}

TEST_F(LeapControllerTest, AMessageFarOverTheCapIsNotBufferedButEndsTheConnection)
{
    QWebSocket* const client = Start(false);
    ASSERT_NE(client, nullptr);
    QSignalSpy closed(client, &QWebSocket::disconnected);
    client->sendTextMessage(fixture("centre_tip.json") + QString(2 * 1024 * 1024, ' '));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kWaitMs));
    EXPECT_EQ(frames->count(), 0);
}

TEST_F(LeapControllerTest, TwoFingerModePressesOnceAndReleasesWhenFewerThanTwoRemain)
{
    ASSERT_NE(Start(true), nullptr);
    QPoint const pressAt = At(0.75f, 0.25f);
    QPoint const releaseAt = At(0.5f, 0.5f);
    Replay({fixture("two_fingers.json")});
    Replay({fixture("three_fingers.json")});
    Replay({fixture("two_fingers.json")});
    ASSERT_EQ(recorder->clicks.size(), 1u);
    Replay({fixture("centre_tip.json")});
    ASSERT_EQ(recorder->clicks.size(), 2u);
    Click const& press = recorder->clicks[0];
    EXPECT_EQ(press.type, QEvent::MouseButtonPress);
    EXPECT_EQ(press.position, recorder->mapFromGlobal(pressAt));
    EXPECT_EQ(press.button, Qt::LeftButton);
    EXPECT_EQ(press.buttons, Qt::LeftButton);
    Click const& release = recorder->clicks[1];
    EXPECT_EQ(release.type, QEvent::MouseButtonRelease);
    EXPECT_EQ(release.position, recorder->mapFromGlobal(releaseAt));
    EXPECT_EQ(release.button, Qt::LeftButton);
    EXPECT_EQ(release.buttons, Qt::NoButton);

    // A message that is no object: no move, the press ends, an empty frame with a zero box.
    Replay({fixture("two_fingers.json")});
    ASSERT_EQ(recorder->clicks.size(), 3u);
    Leap::Frame const empty = Replay({"[1, 2]"});
    EXPECT_EQ(QCursor::pos(), pressAt);
    ASSERT_EQ(recorder->clicks.size(), 4u);
    EXPECT_EQ(recorder->clicks[3].type, QEvent::MouseButtonRelease);
    EXPECT_TRUE(empty.pointables.empty());
    EXPECT_EQ(empty.size.x, 0);
    EXPECT_EQ(empty.center.y, 0);

    // Shift alone held keeps the press when the fingers leave.
    Replay({fixture("two_fingers.json")});
    QTest::keyPress(window->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);
    Replay({fixture("centre_tip.json")});
    EXPECT_EQ(recorder->clicks.size(), 5u);
    QTest::keyRelease(window->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    Replay({fixture("centre_tip.json")});
    ASSERT_EQ(recorder->clicks.size(), 6u);
    EXPECT_EQ(recorder->clicks[5].type, QEvent::MouseButtonRelease);
}

TEST_F(LeapControllerTest, PressesGoOnlyIntoTheActiveWindow)
{
    ASSERT_NE(Start(true), nullptr);
    QWidget elsewhere;
    elsewhere.setGeometry(0, height - 50, 50, 50);
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_EQ(QApplication::activeWindow(), &elsewhere);
    Replay({fixture("two_fingers.json")});
    EXPECT_EQ(QCursor::pos(), At(0.75f, 0.25f));
    EXPECT_TRUE(recorder->clicks.empty());

    // The same frame once the window under the cursor is the active one.
    Replay({fixture("centre_tip.json")});
    QApplication::setActiveWindow(window.get());
    Replay({fixture("two_fingers.json")});
    EXPECT_EQ(recorder->clicks.size(), 1u);
}

TEST_F(LeapControllerTest, APressTargetDeletedBeforeTheReleaseEndsThePress)
{
    ASSERT_NE(Start(true), nullptr);
    auto* button = new ClickRecorder(recorder);
    button->setGeometry(recorder->rect());
    button->show();
    Replay({fixture("two_fingers.json")});
    ASSERT_EQ(button->clicks.size(), 1u);
    delete button;
    // The release finds its widget gone: nothing is delivered, and the press is over.
    Replay({fixture("centre_tip.json")});
    EXPECT_TRUE(recorder->clicks.empty());
    Replay({fixture("two_fingers.json")});
    ASSERT_EQ(recorder->clicks.size(), 1u);
    EXPECT_EQ(recorder->clicks[0].type, QEvent::MouseButtonPress);
}

// A button whose click closes the window that owns the controller.
TEST_F(LeapControllerTest, APressThatDeletesTheControllerEndsItsFrameThere)
{
    ASSERT_NE(Start(true), nullptr);
    auto* const closer = new PressAction(recorder);
    closer->setGeometry(recorder->rect());
    closer->show();
    closer->onPress = [this] { controller.reset(); };
    QSignalSpy closed(clients.back().get(), &QWebSocket::disconnected);
    clients.back()->sendTextMessage(fixture("two_fingers.json"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !controller; }, kWaitMs));
    EXPECT_EQ(frames->count(), 0) << "a frame told by a controller that is gone";
    // Its connection goes with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.count() > 0; }, kWaitMs));
}

TEST_F(LeapControllerTest, ShiftIsTheButtonWhenTwoFingerModeIsOff)
{
    ASSERT_NE(Start(false), nullptr);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QKeyEvent shiftRepeat(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, QString(), true);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");

    // No pointable in view yet.
    EXPECT_FALSE(controller->HandleKeyPress(&shiftDown));
    Replay({fixture("two_fingers.json")});
    // Two fingers press nothing in this mode.
    EXPECT_TRUE(recorder->clicks.empty());
    EXPECT_FALSE(controller->HandleKeyPress(&shiftRepeat));
    EXPECT_FALSE(controller->HandleKeyPress(&letter));
    // Not while the real left button is down.
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    recorder->clicks.clear();
    EXPECT_FALSE(controller->HandleKeyPress(&shiftDown));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    recorder->clicks.clear();
    QCursor::setPos(At(0.75f, 0.25f));

    EXPECT_TRUE(controller->HandleKeyPress(&shiftDown));
    ASSERT_EQ(recorder->clicks.size(), 1u);
    EXPECT_EQ(recorder->clicks[0].position, recorder->mapFromGlobal(At(0.75f, 0.25f)));
    // A press of the key is ended neither by the hand nor by a frame.
    controller->SimulateMouseRelease(EventOrigin::Leap);
    Replay({fixture("centre_tip.json")});
    EXPECT_EQ(recorder->clicks.size(), 1u);
    EXPECT_TRUE(controller->HandleKeyRelease(&shiftUp));
    ASSERT_EQ(recorder->clicks.size(), 2u);
    EXPECT_EQ(recorder->clicks[1].type, QEvent::MouseButtonRelease);
    EXPECT_EQ(recorder->clicks[1].position, recorder->mapFromGlobal(At(0.5f, 0.5f)));

    // In two-finger mode the key is not the button.
    store_leap_settings(true, true);
    controller->LoadSettings();
    EXPECT_FALSE(controller->HandleKeyPress(&shiftDown));
    EXPECT_EQ(recorder->clicks.size(), 2u);
}
