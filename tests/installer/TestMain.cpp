#include <QApplication>

#include <gtest/gtest.h>

// The dialog tests need a QApplication. It runs on the offscreen platform,
// also when the runner is started without the test environment (as when the
// build lists its tests).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
