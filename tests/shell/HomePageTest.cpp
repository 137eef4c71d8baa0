// The home page: the rights SQL of AccQuery, the tags of the template, the
// function code of a followed link, and the page produced at login.

#include "ShellFixture.h"

#include "data/Schema.h"
#include "shell/FunctionRegistry.h"
#include "shell/FunctionWindows.h"
#include "shell/HomePage.h"
#include "shell/Rights.h"

#include <QFile>
#include <QScopeGuard>

namespace {

// The administrator's query takes every function with IsOpen, IsOperate and IsPrint fixed to 1 and
// no join. Any other user's query left-joins the rights table and filters on that user's UserID.
// The two texts differ in spacing, and in both the lines break with CR LF.
TEST(RightsSql, AdministratorAndOtherUsers)
{
    TCurrentUser admin;
    admin.UserID = 1;
    admin.UserCode = u"ADMIN"_s;
    EXPECT_EQ(AccQuerySQL(admin),
              u"SELECT ImgIndex, FunName, 1 AS IsOpen, FunMemo, FunKey, FunCate, IsUsed, "
              "1 AS IsOperate, 1 AS IsPrint\r\n"
              "FROM UserFun_tab ORDER BY FunCate, FunCode"_s);

    TCurrentUser user;
    user.UserID = 7;
    user.UserCode = u"lib01"_s;
    EXPECT_EQ(AccQuerySQL(user),
              u"SELECT ImgIndex,FunName,IsOpen,FunMemo,FunKey,FunCate,IsUsed,IsOperate,IsPrint\r\n"
              "FROM UserFun_tab LEFT JOIN UserAccredit_tab\r\n"
              "ON UserFun_tab.FunID=UserAccredit_tab.FunID\r\n"
              "WHERE UserID=7\r\n"
              "ORDER BY FunCate,FunCode"_s);

    // Only "Admin" itself, in any letter case, holds every right.
    user.UserCode = u"Admin "_s;
    // With a trailing space the code is no longer "Admin", so the user-specific WHERE clause
    // stays.
    EXPECT_TRUE(AccQuerySQL(user).contains(u"WHERE UserID=7"_s));
}

// Each <#Name ...> tag goes to the callback with its parameters, quotes removed, and is replaced
// by what the callback returns. The plain "#11" link is not a tag, and "<# not a tag>", which has
// a space after #, stays as text.
TEST(HomePageTags, TagsAreReplacedAndUnknownOnesVanish)
{
    QStringList seen;
    const QString page = ProducePage(
        u"<p><#LoginInfo></p><a href=\"#11\">书刊</a>[<#funRight FunKey=11>]"
        "<#Other A=\"x y\" B=2><#funRight  FunKey=\"54\" ><# not a tag>"_s,
        [&](const QString &tag, const QMap<QString, QString> &params) {
            QStringList p;
            for (auto it = params.begin(); it != params.end(); ++it)
                p.append(it.key() + u'=' + it.value());
            seen.append(tag + u'(' + p.join(u',') + u')');
            return tag == u"Other"_s ? QString() : u"{"_s + tag + u"}"_s;
        });
    // The callback returns an empty string for Other, so nothing is left between "]" and the
    // second {funRight}.
    EXPECT_EQ(page, u"<p>{LoginInfo}</p><a href=\"#11\">书刊</a>[{funRight}]{funRight}<# not a tag>"_s);
    // Tags are reported in page order. Parameters come out of the QMap sorted by key, so A comes
    // before B whatever their order in the tag.
    EXPECT_EQ(seen, (QStringList{u"LoginInfo()"_s, u"funRight(FunKey=11)"_s,
                                 u"Other(A=x y,B=2)"_s, u"funRight(FunKey=54)"_s}));
}

// The date is written without leading zeros, as "2027年1月3日", and carries the weekday. The greeting
// uses the user code, or asks for a login when no user is set.
TEST(HomePageTags, LoginInfoGreetsTheUserWithTheServerDate)
{
    SetServerNowOverride(QDateTime(QDate(2026, 12, 11), QTime(23, 59)));
    CurrentUser() = TCurrentUser();
    EXPECT_EQ(HomePageTag(u"LoginInfo"_s, {}), u"您好，请先登录。今天是：2026年12月11日 星期五！"_s);
    CurrentUser().UserCode = u"lib01"_s;
    SetServerNowOverride(QDateTime(QDate(2027, 1, 3), QTime(0, 0)));
    EXPECT_EQ(HomePageTag(u"LoginInfo"_s, {}), u"您好，lib01。今天是：2027年1月3日 星期日！"_s);
    EXPECT_EQ(HomePageTag(u"Unknown"_s, {}), u""_s);
    SetServerNowOverride({});
    CurrentUser() = TCurrentUser();
}

// Only the last two characters are read as a number. A sign, a letter, "#7" (whose last two are
// "#7") or an address without them gives 0.
TEST(FunctionCodes, TheLastTwoCharactersOfTheAddress)
{
    const std::pair<QString, int> cases[] = {
        {u"file:///opt/Vellumark/Resources/HomePageTemp.html#11"_s, 11},
        {u"#55"_s, 55},
        {u"#99"_s, 99},  // a number, but no function: the caller opens nothing
        {u"#ab"_s, 0},
        {u"#1a"_s, 0},
        {u"#-5"_s, 0},
        {u"#7"_s, 0},
        {u"https://example.org/library"_s, 0},
        {u""_s, 0},
    };
    for (const auto &[address, code] : cases)
        EXPECT_EQ(FunctionCodeFromAddress(address), code) << address.toStdString();
}

// Runs against the database kinds given at the instantiation below.
class HomePageDbTest : public ShellTest
{
};

// grant takes the user, the function code, then the open, operate and print rights in that order.
TEST_P(HomePageDbTest, FunRightFollowsTheRightsRows)
{
    const int id = addUser(u"lib01"_s, u"李明"_s);
    addUser(u"bare"_s, u"无权限"_s);
    grant(id, 11, true, false, false);
    grant(id, 12, false, true, true);
    grant(id, 13, QVariant(), true, true);
    const auto right = [](int code) {
        return HomePageTag(u"funRight"_s, {{u"FunKey"_s, QString::number(code)}});
    };

    loginAs(u"lib01"_s);
    // AccQuery is reopened after each login, so the rights read belong to the user who just logged
    // in.
    OpenAccTable();
    EXPECT_EQ(right(11), u"有权限"_s);
    EXPECT_EQ(right(12), u"无权限"_s);
    // funRight needs an explicit open right. Contrast FindFunctionRights, which counts NULL as
    // granted.
    EXPECT_EQ(right(13), u"无权限"_s);  // NULL is not an open right on the page
    EXPECT_EQ(right(21), u"无权限"_s);  // no row

    loginAs(u"bare"_s);
    OpenAccTable();
    for (const Schema::FunctionInfo &f : Schema::Functions())
        EXPECT_EQ(right(f.code), u"无权限"_s) << f.code;

    // The administrator needs no rows at all.
    addUser(u"Admin"_s, u"管理员"_s);
    loginAs(u"Admin"_s);
    OpenAccTable();
    // Without any rights rows, the administrator's query still yields one row per function.
    EXPECT_EQ(dm->AccQuery->RecordCount(), Schema::Functions().size());
    for (const Schema::FunctionInfo &f : Schema::Functions())
        EXPECT_EQ(right(f.code), u"有权限"_s) << f.code;
}

// funState gives three marks. A function with an open right and a window is 有权限. A function with
// no registered window is 未提供, even with the right and for Admin. A function without the open
// right is 无权限.
TEST_P(HomePageDbTest, PageMarksFunctionsWithoutAWindowAsNotProvided)
{
    RegisterFunctionWindows();
    // Every function has its window; one is taken away to show the mark.
    const TWindowFactory advMan = RegisterFunctionWindow(55, {});
    const auto restore = qScopeGuard([&] { RegisterFunctionWindow(55, advMan); });
    const int id = addUser(u"lib01"_s, u"李明"_s);
    grant(id, 22, true, true, true);   // has its window
    grant(id, 55, true, true, true);   // no window yet
    grant(id, 23, false, true, true);  // a window, but no right to open it
    addUser(u"Admin"_s, u"管理员"_s);
    const auto state = [](int code) {
        return HomePageTag(u"funState"_s, {{u"FunKey"_s, QString::number(code)}});
    };
    struct Case {
        QString user;
        int code;
        QString state;
    };
    const QList<Case> cases{
        {u"lib01"_s, 22, u"有权限"_s}, {u"lib01"_s, 55, u"未提供"_s}, {u"lib01"_s, 23, u"无权限"_s},
        {u"lib01"_s, 11, u"无权限"_s}, {u"Admin"_s, 52, u"有权限"_s},  {u"Admin"_s, 55, u"未提供"_s},
    };
    // Each case logs in again and reopens AccQuery, because consecutive cases switch user.
    for (const Case &c : cases) {
        loginAs(c.user);
        OpenAccTable();
        EXPECT_EQ(state(c.code), c.state) << c.user.toStdString() << ' ' << c.code;
        // The rights mark of the page stays what the rights say.
        EXPECT_EQ(HomePageTag(u"funRight"_s, {{u"FunKey"_s, QString::number(c.code)}}),
                  c.state == u"无权限"_s ? u"无权限"_s : u"有权限"_s);
    }
}

// Row 11 has print NULL and row 12 has open and operate NULL; FindFunctionRights reports each NULL
// as true. A code with no row gives found false and every right true. HasOpenRight(12) is still
// false, because it needs an explicit open right.
TEST_P(HomePageDbTest, RightsOfAFunctionCountNullAsGranted)
{
    const int id = addUser(u"lib01"_s, u"李明"_s);
    grant(id, 11, true, false, QVariant());
    grant(id, 12, QVariant(), QVariant(), false);
    loginAs(u"lib01"_s);
    OpenAccTable();
    EXPECT_EQ(dm->AccQuery->RecordCount(), 2);

    TFunctionRights r = FindFunctionRights(11);
    EXPECT_TRUE(r.found && r.isOpen && !r.isOperate && r.isPrint);
    r = FindFunctionRights(12);
    EXPECT_TRUE(r.found && r.isOpen && r.isOperate && !r.isPrint);
    r = FindFunctionRights(-1);
    EXPECT_TRUE(!r.found && r.isOpen && r.isOperate && r.isPrint);
    EXPECT_TRUE(HasOpenRight(11));
    EXPECT_FALSE(HasOpenRight(12));
}

TEST_P(HomePageDbTest, ProducedPageLinksEveryFunctionWithItsRight)
{
    RegisterFunctionWindows();
    // Every function has its window; one is taken away to show the mark.
    const TWindowFactory advMan = RegisterFunctionWindow(55, {});
    const auto restore = qScopeGuard([&] { RegisterFunctionWindow(55, advMan); });
    const int id = addUser(u"lib01"_s, u"李明"_s);
    grant(id, 55, true, true, true);
    grant(id, 22, true, true, true);
    loginAs(u"lib01"_s);
    OpenAccTable();
    // The page is written to the fixed temporary path inside the test's application directory.
    const QString path = ProduceHomePageFile();
    EXPECT_EQ(path, HomePageTempPath());
    EXPECT_TRUE(path.startsWith(appDir.path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());

    EXPECT_TRUE(page.contains(u"您好，lib01。今天是：2026年12月11日 星期五！"_s));
    // No tag is left unreplaced in the written file.
    EXPECT_FALSE(page.contains(u"<#"_s));
    for (const Schema::FunctionInfo &f : Schema::Functions()) {
        SCOPED_TRACE(f.code);
        EXPECT_TRUE(page.contains(u"href=\"#%1\""_s.arg(f.code)));
        EXPECT_TRUE(page.contains(f.caption));
    }
    EXPECT_TRUE(page.contains(u"有权限"_s));
    EXPECT_TRUE(page.contains(u"无权限"_s));
    // 有权限 and 未提供 come from 22 and 55. Functions without a row give 无权限.
    EXPECT_TRUE(page.contains(u"未提供"_s));  // 55: granted, no window yet
}

// The same tests run once for each database kind in BothKinds.
INSTANTIATE_TEST_SUITE_P(BothKinds, HomePageDbTest, BothKinds, KindName);

} // namespace
