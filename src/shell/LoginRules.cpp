/*
 * Handles the database side of logging in against Users_tab. It lists the user codes and creates
 * the built-in Admin row when none exists. It checks a typed code and password, upgrades a
 * plain-text password to a hash after a successful check, and shows the message for each refusal.
 */
#include "LoginRules.h"

#include "Passwords.h"
#include "data/CurrentUser.h"
#include "data/DMPas.h"
#include "data/DurEzeConn.h"
#include "data/TextFold.h"
#include "data/DbHelpers.h"
#include "data/Dialect.h"
#include "data/Messages.h"

using namespace Qt::StringLiterals;

namespace {

bool containsAdmin(const QStringList &codes)
{
    for (const QString &code : codes)
        if (IsAdminUser(code))
            return true;
    return false;
}

// Replaces a legacy plain-text password by its hash; returns what is stored.
QString upgradePassword(int userID, const QString &typed, const QString &stored)
{
    // Called only after the password matched. An empty or already hashed value is left as it is,
    // so only a plain-text one is rewritten.
    if (stored.isEmpty() || IsPasswordHash(stored))
        return stored;
    const QString hash = HashPassword(typed);
    GetConnection().Execute(u"UPDATE Users_tab SET UserPwd = ? WHERE UserID = ?"_s, {hash, userID});
    return hash;
}

} // namespace

QString AdminUserInsertSql()
{
    return u"INSERT INTO Users_tab(UserCode, UserName, IsLock) VALUES('Admin', '管理员', 0)"_s;
}

QStringList LoadLoginUserCodes()
{
    QSqlQuery q = GetConnection().Select(u"SELECT UserCode FROM Users_tab"_s);
    QStringList codes;
    while (q.next())
        codes.append(q.value(0).toString().trimmed());
    // An empty table also ends here: Admin is inserted and the list becomes just Admin.
    if (!containsAdmin(codes)) {
        GetConnection().Execute(AdminUserInsertSql());
        codes.append(u"Admin"_s);
    }
    return codes;
}

TLoginOutcome TryLogin(const QString &userCode, const QString &password)
{
    if (userCode.trimmed().isEmpty())
        return TLoginOutcome::BlankName;
    // The letter case of the typed code does not matter ("admin" is
    // "Admin"): folded as the unique index folds it, so one row at most.
    TDurEzeConn &conn = GetConnection();
    QSqlQuery q = conn.ExecuteBound(u"SELECT UserID,UserCode,UserPwd,UserName,IsLock FROM Users_tab WHERE %1 = ?"_s
                                        .arg(AsciiLowerSql(conn.Dialect().Kind(), u"UserCode"_s)),
                                    {FoldAsciiCase(userCode)});
    if (!q.next())
        return TLoginOutcome::UnknownUser;
    // The lock is checked before the password, so a locked user gets the lock message even after
    // typing a wrong password.
    if (q.value(4).toInt() != 0)
        return TLoginOutcome::LockedUser;
    const QString stored = q.value(2).toString();
    if (!PasswordMatches(password, stored))
        return TLoginOutcome::WrongPassword;

    const int userID = q.value(0).toInt();
    // A fresh value, so any field not set here is reset. CurrentUser changes only on success.
    TCurrentUser user;
    user.UserID = userID;
    user.UserCode = q.value(1).toString();
    user.UserName = q.value(3).toString();
    user.UserPwd = upgradePassword(userID, password, stored);
    CurrentUser() = user;
    return TLoginOutcome::LoggedIn;
}

void ShowLoginRefusal(TLoginOutcome outcome)
{
    switch (outcome) {
    case TLoginOutcome::LoggedIn:
        return;
    case TLoginOutcome::BlankName:
        ShowMessageBox(TMessageKind::Info, u"信息"_s, u"请输入您的用户名称!"_s);
        return;
    case TLoginOutcome::UnknownUser:
        ShowMessageBox(TMessageKind::Error, u"错误"_s, u"您输入的用户名不存在!"_s);
        return;
    case TLoginOutcome::LockedUser:
        ShowMessageBox(TMessageKind::Info, u"信息"_s, u"该用户已被管理员锁定，无法登录。"_s);
        return;
    case TLoginOutcome::WrongPassword:
        ShowMessageBox(TMessageKind::Error, u"错误"_s, u"密码错误,请重新输入!"_s);
        return;
    }
}
