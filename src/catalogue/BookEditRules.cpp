/*
 * Builds the SQL that the book editor runs for its lookups and duplicate checks, and saves a title
 * together with its picture and its cached copies. The lookups go through the data module's
 * dialect. SaveBook reads BooksQuery and CopiesQuery and posts the title through PostWithPicture.
 * Inside that callback it either hands each new copy the new key, or moves TotalCount in the
 * database, before the copies' cached updates are applied.
 */
#include "BookEditRules.h"

#include "CopyRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"
#include "readers/PicManager.h"

using namespace Qt::StringLiterals;

namespace {

const TDialect &dialect()
{
    return DM1->Dialect();
}

// Every copy of a new title is given the title's key.
void giveCopiesTheTitle(qint64 bookID)
{
    // Walks the cached copies of CopiesQuery; a copy that already carries bookID is not edited
    // again.
    TDataSet *list = DM1->CopiesQuery;
    for (list->First(); !list->Eof(); list->Next()) {
        if (list->FieldByName(u"BookID"_s)->Value().toLongLong() == bookID)
            continue;
        list->Edit();
        list->FieldByName(u"BookID"_s)->SetValue(bookID);
        list->Post();
    }
}

} // namespace

QString BookCateLookupSql(const QString &typed)
{
    return u"SELECT * FROM BookCate_tab WHERE "_s
           + dialect().LikeCondition(u"BookCateCode"_s, typed, TLikeMatch::Contains, true) + u" OR "_s
           + dialect().LikeCondition(u"BookCateName"_s, typed, TLikeMatch::Contains, true)
           + u" ORDER BY BookCateCode"_s;
}

QString PublisherLookupSql(const QString &typed)
{
    return u"SELECT * FROM Publishers_tab WHERE "_s
           + dialect().LikeCondition(u"PublisherInputCode"_s, typed, TLikeMatch::Contains, true)
           + u" OR "_s + dialect().LikeCondition(u"PublisherName"_s, typed, TLikeMatch::Contains, true)
           + u" ORDER BY PublisherInputCode"_s;
}

QString ExistingTitleSql(TTitleCheck check, const QString &typed, qint64 editedBookID)
{
    // The text is trimmed before both the empty test and the comparison, so "  Foo " checks
    // BookName = 'Foo'. The edited title is excluded so that it does not find itself.
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    const QString column = check == TTitleCheck::Name ? u"BookName"_s : u"ISBNISSN"_s;
    QString sql = DM1->BooksBaseSQL + u" AND "_s + column + u" = "_s + QuotedStr(text);
    if (editedBookID > 0)
        sql += u" AND BookID <> "_s + QString::number(editedBookID);
    return sql;
}

QString OneTitleSql(qint64 bookID)
{
    return DM1->BooksBaseSQL + u" AND BookID = "_s + QString::number(bookID);
}

QString TitleGoneMessage()
{
    return u"这条书刊记录已被其他工作站删除，无法保存。请取消后重新查询。"_s;
}

void SaveBook(TPicManager &pictures)
{
    TDataSet *books = DM1->BooksQuery;
    TDataSet *list = DM1->CopiesQuery;
    const bool inserting = books->State() == TDataSetState::Insert;
    if (!inserting && books->State() != TDataSetState::Edit)
        throw TDbError(u"数据不在编辑状态，没有可以保存的内容。"_s, u"数据集："_s + books->objectName());
    // Counted before the post, so a new title's TotalCount equals the copies in the cache: three
    // copies added give TotalCount 3.
    const int count = CopyCount();
    if (inserting)
        books->FieldByName(u"TotalCount"_s)->SetValue(count);
    PostWithPicture(*books, u"BookID"_s, pictures, [&](int bookID) {
        if (inserting) {
            giveCopiesTheTitle(bookID);
        } else {
            // Moved by the difference in the database, so copies another
            // workstation saved meanwhile still count. It also finds a
            // title deleted elsewhere (a post that changed no column
            // writes nothing), whose copies must not be written.
            TDurEzeConn &conn = GetConnection();
            const int moved = conn.Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + ? WHERE BookID = ?"_s,
                                           {count - CopySession().OrigCopyCount, bookID});
            // Exactly one row must match. With 3 copies at LoadCopies and 5 now, the title moves
            // by +2; a removal gives a negative step; zero rows means the title is gone.
            if (moved != 1)
                throw TDbError(TitleGoneMessage(), u"BookID = "_s + QString::number(bookID));
        }
        // The copies are written last, once they carry the new key or the title is known to still
        // exist.
        list->ApplyUpdates();
    });
}
