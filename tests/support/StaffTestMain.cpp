// The main of the staff windows' test programs: the framework with what the
// staff program installs at start-up (rights, log, about box).

#include "support/WidgetTests.h"

#include "shell/StaffSeams.h"

int main(int argc, char **argv)
{
    InstallStaffSeams();
    return RunWidgetTests(argc, argv);
}
