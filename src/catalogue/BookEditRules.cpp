#include "BookEditRules.h"

#include "CopyRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/DbHelpers.h"

#include <QVariantList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const TDialect &dialect()
{
    return DM1->Dialect();
}

// The title row as typed, to be put back when a save fails after the row
// reached the database inside the rolled-back transaction.
struct TTitleInput {
    bool inserting = false;
    qint64 bookID = 0;
    QVariantList values;
};

TTitleInput takeInput(TDataSet *books)
{
    TTitleInput input;
    input.inserting = books->State() == TDataSetState::Insert;
    input.bookID = books->FieldByName(u"BookID"_s)->Value().toLongLong();
    for (TField *f : books->Fields())
        input.values.append(f->Value());
    return input;
}

void putBackInput(TDataSet *books, const TTitleInput &input)
{
    if (books->State() == TDataSetState::Insert || books->State() == TDataSetState::Edit)
        return;
    if (input.inserting) {
        books->Append();
    } else {
        const bool current = books->FieldByName(u"BookID"_s)->Value().toLongLong() == input.bookID;
        if (!current && !books->Locate(u"BookID"_s, input.bookID))
            return;
        books->Edit();
    }
    const QList<TField *> fields = books->Fields();
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        if (f->FieldName().compare(u"BookID"_s, Qt::CaseInsensitive) == 0 || f->ReadOnly())
            continue;
        if (f->Value() != input.values.value(i))
            f->SetValue(input.values.value(i));
    }
}

// Every copy of a new title is given the title's key.
void giveCopiesTheTitle(qint64 bookID)
{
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

void SaveBook(const std::function<void(qint64 bookID)> &savePicture)
{
    TDataSet *books = DM1->BooksQuery;
    TDataSet *list = DM1->CopiesQuery;
    if (books->State() != TDataSetState::Insert && books->State() != TDataSetState::Edit)
        throw TDbError(u"数据不在编辑状态，没有可以保存的内容。"_s, u"数据集："_s + books->objectName());
    const TTitleInput input = takeInput(books);
    TDurEzeConn &conn = GetConnection();
    try {
        TTransaction transaction(conn);
        const int count = CopyCount();
        if (input.inserting) {
            books->FieldByName(u"TotalCount"_s)->SetValue(count);
        } else {
            // Moved by the difference in the database, so another
            // workstation's copies saved meanwhile still count; it also
            // finds a title deleted elsewhere, whose copies must not be
            // written. Before the post, so the row reread shows the count.
            const int moved = conn.Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + ? WHERE BookID = ?"_s,
                                           {count - CopySession().OrigCopyCount, input.bookID});
            if (moved != 1)
                throw TDbError(TitleGoneMessage(), u"BookID = "_s + QString::number(input.bookID));
        }
        books->Post();
        const qint64 bookID = books->FieldByName(u"BookID"_s)->Value().toLongLong();
        if (savePicture)
            savePicture(bookID);
        if (input.inserting)
            giveCopiesTheTitle(bookID);
        list->ApplyUpdates();
        transaction.Commit();
    } catch (...) {
        putBackInput(books, input);
        throw;
    }
}
