/*
 * One current user object serves the whole process, built on first use, plus the admin login
 * check.
 */
#include "CurrentUser.h"

#include "TextFold.h"

using namespace Qt::StringLiterals;

TCurrentUser &CurrentUser()
{
    static TCurrentUser user;
    return user;
}

bool IsAdminUser(const QString &userCode)
{
    return FoldAsciiCase(userCode) == u"admin"_s;
}
