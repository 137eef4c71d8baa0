/*
 * Produces the home page. ProducePage scans the template for tags, parses their parameters and
 * splices in whatever a handler returns. HomePageTag answers the three known tags from the current
 * user, the server date, the open rights and the function registry. ProduceHomePageFile reads the
 * template from the program folder, writes the result to the application folder and throws
 * TDbError when either file fails. FunctionCodeFromAddress turns a followed link back into a
 * function code.
 */
#include "HomePage.h"

#include "FunctionRegistry.h"
#include "Rights.h"
#include "data/AppPaths.h"
#include "data/CurrentUser.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

QString ProducePage(const QString &templateText, const TTagHandler &handler)
{
    // A tag is "<#" and a name, then space-separated name=value pairs whose value is either
    // double-quoted without inner quotes or runs up to whitespace or '>'. For example, <#funState
    // FunKey=21> yields tag funState with FunKey=21.
    static const QRegularExpression tag(u"<#(\\w+)((?:\\s+\\w+=(?:\"[^\"]*\"|[^\\s>]*))*)\\s*>"_s);
    static const QRegularExpression param(u"(\\w+)=(?:\"([^\"]*)\"|([^\\s>]*))"_s);
    QString out;
    out.reserve(templateText.size());
    qsizetype last = 0;
    for (auto it = tag.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Text before each tag is copied unchanged, so anything tag-like that fails the pattern
        // passes through as written.
        out += QStringView(templateText).mid(last, m.capturedStart() - last);
        QMap<QString, QString> params;
        for (auto p = param.globalMatch(m.captured(2)); p.hasNext();) {
            const QRegularExpressionMatch pm = p.next();
            // A quoted value is in group 2 and an unquoted one in group 3. Group 2 is null only
            // when the unquoted branch matched, so FunKey="" keeps its empty value. A repeated
            // name keeps the last value.
            params.insert(pm.captured(1), pm.captured(2).isNull() ? pm.captured(3) : pm.captured(2));
        }
        out += handler(m.captured(1), params);
        last = m.capturedEnd();
    }
    out += QStringView(templateText).mid(last);
    return out;
}

QString LoginInfoText()
{
    const QString user = CurrentUser().UserCode.isEmpty() ? u"请先登录"_s : CurrentUser().UserCode;
    // The date comes from the server clock. The Chinese locale spells the weekday for "dddd".
    const QDate today = GetServerNow().date();
    const QString date = QLocale(QLocale::Chinese, QLocale::China)
                             .toString(today, u"yyyy年M月d日 dddd"_s);
    return u"您好，%1。今天是：%2！"_s.arg(user, date);
}

QString FunRightText(int funKey)
{
    return HasOpenRight(funKey) ? u"有权限"_s : u"无权限"_s;
}

QString FunStateText(int funKey)
{
    if (!HasOpenRight(funKey))
        return u"无权限"_s;
    // The right is checked first, so a user without it sees "无权限" even for a function that has no
    // window.
    return FunctionWindowFactory(funKey) ? u"有权限"_s : u"未提供"_s;
}

QString NotProvidedText()
{
    return u"该功能尚未提供。"_s;
}

QString HomePageTag(const QString &tag, const QMap<QString, QString> &params)
{
    if (tag.compare(u"LoginInfo"_s, Qt::CaseInsensitive) == 0)
        return LoginInfoText();
    // Tag names match in any case, but the FunKey lookup in the QMap is case-sensitive. A missing
    // or non-numeric value becomes 0.
    if (tag.compare(u"funRight"_s, Qt::CaseInsensitive) == 0)
        return FunRightText(params.value(u"FunKey"_s).toInt());
    if (tag.compare(u"funState"_s, Qt::CaseInsensitive) == 0)
        return FunStateText(params.value(u"FunKey"_s).toInt());
    return {};
}

int FunctionCodeFromAddress(const QString &address)
{
    bool ok = false;
    // Only the last two characters count: "…fun21" gives 21, "…a1" fails to parse and "-5" or "00"
    // fail the positive check, all giving 0.
    const int code = address.right(2).toInt(&ok);
    return ok && code > 0 ? code : 0;
}

QString HomePageTemplatePath()
{
    return GetProgramPath() + u"Resources/HomePage.html"_s;
}

QString HomePageTempPath()
{
    return GetAppPath() + u"Resources/HomePageTemp.html"_s;
}

QString ProduceHomePageFile()
{
    const QString templatePath = HomePageTemplatePath();
    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly))
        throw TDbError(u"无法读取首页模板文件：%1"_s.arg(QDir::toNativeSeparators(templatePath)),
                       in.errorString());
    const QString page = ProducePage(QString::fromUtf8(in.readAll()), HomePageTag);

    const QString outPath = HomePageTempPath();
    // mkpath creates the Resources folder when it is absent. QSaveFile writes to a temporary file
    // and commit replaces the page only on success, so a failed write leaves any earlier page
    // intact.
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    QSaveFile out(outPath);
    // The checks short-circuit in order, so nothing is written after a failed open and nothing is
    // committed after a failed write.
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit())
        throw TDbError(u"无法写入首页文件：%1"_s.arg(QDir::toNativeSeparators(outPath)),
                       out.errorString());
    return outPath;
}
