#include <QApplication>
#include <gtest/gtest.h>

#include "parameters/float_mode.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no application object.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    enable_flush_to_zero();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
