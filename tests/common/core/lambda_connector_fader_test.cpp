#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <memory>

#include "common/core/fader.h"
#include "common/core/lambda_connector.h"
#include "test_support.h"

TEST(LambdaConnectorHelper, RunsTheFunctionOnTheSignalAndRecordsTheConnection)
{
    QTimer sender;
    int runs = 0;
    auto* helper = LambdaConnectorHelper::Connect(&sender, SIGNAL(timeout()), [&] { ++runs; });
    EXPECT_TRUE(helper->IsConnected());
    EXPECT_EQ(helper->parent(), &sender);
    EXPECT_EQ(helper->GetSignal(), QByteArray("2timeout()"));
    QMetaObject::invokeMethod(&sender, "timeout", Qt::DirectConnection);
    EXPECT_EQ(runs, 1);

    auto* missing = LambdaConnectorHelper::Connect(&sender, "2noSuchSignal()", [&] { ++runs; });
    EXPECT_FALSE(missing->IsConnected());
}

TEST(LambdaConnectorHelper, SenderOnAnotherThreadIsNotTheParentAndTheHelperGoesWithIt)
{
    QThread thread;
    auto sender = std::make_unique<QTimer>();
    sender->moveToThread(&thread);
    QPointer<LambdaConnectorHelper> helper = LambdaConnectorHelper::Connect(sender.get(), SIGNAL(timeout()), [] {});
    EXPECT_EQ(helper->parent(), nullptr);
    EXPECT_TRUE(helper->IsConnected());
    sender.reset();
    // Outside an event loop deferred deletions run only when asked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helper.isNull());
}

TEST(Fader, StartsOffAndTellsOnlyRealChanges)
{
    QObject target;
    Fader fader(&target);
    EXPECT_EQ(fader.parent(), nullptr);
    EXPECT_EQ(fader.GetTarget(), &target);
    EXPECT_FALSE(fader.GetState());
    int toggles = 0;
    QObject::connect(&fader, &Fader::Toggled, [&] { ++toggles; });
    fader.SetState(false);
    fader.SetState(true);
    fader.SetState(true);
    fader.SetState(false);
    EXPECT_EQ(toggles, 2);
}
