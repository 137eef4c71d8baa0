// The main of test programs that link only the core: no display, no
// widget. A message that a rule shows instead of returning its outcome
// fails the test.

#include <gtest/gtest.h>

#include "data/Messages.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SetMessagePresenter([](TMessageKind, const QString &caption, const QString &text) {
        ADD_FAILURE() << "unexpected message \"" << caption.toStdString() << "\": " << text.toStdString();
        return false;
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
