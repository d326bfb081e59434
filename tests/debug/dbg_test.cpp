#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>
#include <atomic>

#include "debug/dbg.h"

namespace {

TEST(Dbg, ElapsedTimeTextHasWidthSixTwoDecimalsZeroFill)
{
    QString const t = Dbg::GetElapsedTimeString();
    EXPECT_TRUE(QRegularExpression("^\\d{3}\\.\\d{2}$").match(t).hasMatch()) << t.toStdString();
    // The same format the dump names rely on: 3.5 seconds read "003.50".
    EXPECT_EQ(QString("%1").arg(3.5, 6, 'f', 2, QChar('0')), "003.50");
}

TEST(Dbg, ThreadNumbersFollowFirstUse)
{
    int const mine = Dbg::GetLocalThreadId();
    EXPECT_EQ(Dbg::GetLocalThreadId(), mine);
    std::atomic<int> other{-1};
    QThread* t = QThread::create([&] { other = Dbg::GetLocalThreadId(); });
    t->start();
    t->wait();
    delete t;
    EXPECT_GT(other.load(), mine);
}

} // namespace
