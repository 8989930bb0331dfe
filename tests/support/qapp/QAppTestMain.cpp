// The main of the GUI tests: widgets need a QApplication before the first test makes one.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest's runs set the offscreen platform; so must the test listing at build time and a run
    // by hand on a machine without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
