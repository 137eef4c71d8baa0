/*
 * Chooses the platform, builds the QApplication, installs the failing answers, then runs every
 * test.
 */
#include "support/WidgetTests.h"

#include "support/Answers.h"

#include <gtest/gtest.h>

#include <QApplication>

int RunWidgetTests(int &argc, char **argv)
{
    // Set before the QApplication is built, because the application reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallUnexpectedAnswers();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
