#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    // Image plugins and QProcess want an application object.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
