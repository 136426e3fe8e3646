// The window tests need one QApplication for the whole run; offscreen unless the
// caller chose a platform (the screenshot helper runs under Xvfb).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
