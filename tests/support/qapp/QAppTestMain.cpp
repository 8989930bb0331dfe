// The main of the GUI tests: widgets need a QApplication before the first test makes one.
// The tests never need a display: the build lists them (gtest discovery) without the test
// environment, so offscreen is the default here too.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
