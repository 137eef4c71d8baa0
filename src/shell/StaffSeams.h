#pragma once

// What the staff program lends the list-window framework, installed once at
// start-up (and by the staff windows' tests): function windows open under
// the current user's rights and are logged, and "关于" in every window shows
// the staff program's about box.

#include "forms/WindowFactory.h"

void InstallStaffSeams();

// The staff program's way of opening a function window, which
// OpenFunctionWindow takes once InstallStaffSeams has run: creates the
// window, checks the rights row of `code` in AccQuery (-1 and codes
// without a row keep every action), logs "打开", shows it modally, logs
// "关闭" with its caption at that moment and frees it. Returns the window's
// result; QDialog::Rejected when the user may not open it.
int OpenStaffFunctionWindow(const TWindowFactory &factory, int code);
