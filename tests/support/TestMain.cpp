// The main of the test programs of the list-window framework and the
// dataset: the framework as any program gets it, without the staff
// program's rights, log or about box.

#include "support/WidgetTests.h"

int main(int argc, char **argv)
{
    return RunWidgetTests(argc, argv);
}
