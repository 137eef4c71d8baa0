// The book list's rules without its window: the quick find and its SQL,
// the titles on loan, deleting a title and merging titles, on both kinds.
// Linked with the core only.

#include "support/DataModuleFixture.h"

#include "catalogue/BookRules.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/FindIndex.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

class BooksRulesTest : public DataModuleFixture
{
protected:
    // The new title starts with both counters at zero. Its id is read back as the largest BookID,
    // which is the new row only while ids grow with each insert.
    qint64 addBook(const QString &name, const QString &inputCode = {})
    {
        exec(u"INSERT INTO Books_tab(BookName, BookInputCode, TotalCount, LoanCount) VALUES(?, ?, 0, 0)"_s,
             {name, inputCode});
        return single(u"SELECT MAX(BookID) FROM Books_tab"_s).toLongLong();
    }
    // A copy of the title; its counter moves with it, as the editor keeps it.
    qint64 addCopy(qint64 book, const QString &barcode, const QString &callNumber = {})
    {
        exec(u"INSERT INTO Copies_tab(BookID, BookBarCode, BookCode) VALUES(?, ?, ?)"_s,
             {book, barcode, callNumber});
        exec(u"UPDATE Books_tab SET TotalCount = TotalCount + 1 WHERE BookID = ?"_s, {book});
        // The copy's id is looked up by barcode, so barcodes must differ within a test.
        return single(u"SELECT CopyID FROM Copies_tab WHERE BookBarCode = ?"_s, {barcode}).toLongLong();
    }
    void addLoan(qint64 book, qint64 copy, bool returned)
    {
        // Every loan goes to reader 1 with fixed dates. Only an open loan raises the title's
        // LoanCount, so a returned loan leaves loan history without moving the counter.
        exec(u"INSERT INTO LoanList_tab(CopyID, BookID, ReaderID, LoanDate, ShouldReturnDate, IsReturn)"
             " VALUES(?, ?, 1, '2026-11-01', '2026-12-01', ?)"_s,
             {copy, book, returned ? 1 : 0});
        if (!returned)
            exec(u"UPDATE Books_tab SET LoanCount = LoanCount + 1 WHERE BookID = ?"_s, {book});
    }
    void addPicture(const QString &cate, qint64 joinId)
    {
        exec(u"INSERT INTO Pictures_tab(PictureCate, JoinID) VALUES(?, ?)"_s, {cate, joinId});
    }
    int count(const QString &table, const QString &where)
    {
        // Both table and condition are pasted into the SQL text, so callers pass ready fragments
        // such as "BookID = 5" or "1=1".
        return single(u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(table, where)).toInt();
    }
    // The titles BooksQuery lists, by name.
    QSet<QString> listed()
    {
        QSet<QString> names;
        TDataSet *books = dm->BooksQuery;
        // Walks BooksQuery from its first row and leaves the cursor past the end. The names go
        // into a set, so order is ignored and a name shown twice counts once.
        for (books->First(); !books->Eof(); books->Next())
            names.insert(books->FieldByName(u"BookName"_s)->AsString());
        return names;
    }
};

TEST_P(BooksRulesTest, QuickFindThroughTitlesAndCopies)
{
    const qint64 cpp = addBook(u"Learning C++"_s, u"LCPP"_s);
    addCopy(cpp, u"B0012"_s, u"TP312/1"_s);
    addCopy(cpp, u"B0013"_s, u"TP312/1"_s);
    const qint64 guide = addBook(u"O'Reilly Guide"_s);
    addCopy(guide, u"X100"_s, u"I247.5/22"_s);
    addBook(u"100% Pure"_s);
    addBook(u"Learning Qt"_s, u"LQT"_s);
    addBook(u"Learning_Rust"_s);

    const QSet<QString> all{u"Learning C++"_s, u"O'Reilly Guide"_s, u"100% Pure"_s,
                            u"Learning Qt"_s, u"Learning_Rust"_s};
    struct Case {
        QString field;
        QString text;
        QSet<QString> found;
    };
    // Each case gives the field, the typed text and the names expected. Matches are partial and
    // ignore case: "x1" finds barcode X100, "lq" finds input code LQT, and "247.5/2" finds call
    // number I247.5/22. With no field the text is ignored, so all five titles come back, even the
    // two without "Learning".
    const QList<Case> cases{
        {u"BookName"_s, {}, all},
        {{}, u"Learning"_s, all},  // no field chosen
        {u"BookCode"_s, u"TP312"_s, {u"Learning C++"_s}},  // two copies, one title
        {u"BookCode"_s, u"247.5/2"_s, {u"O'Reilly Guide"_s}},
        {u"BookBarCode"_s, u"0012"_s, {u"Learning C++"_s}},
        {u"BookBarCode"_s, u"x1"_s, {u"O'Reilly Guide"_s}},
        {u"BookName"_s, u"O'Reilly"_s, {u"O'Reilly Guide"_s}},
        {u"BookName"_s, u"'"_s, {u"O'Reilly Guide"_s}},
        {u"BookName"_s, u"learning"_s, {u"Learning C++"_s, u"Learning Qt"_s, u"Learning_Rust"_s}},
        // "%" and "_" are wildcards as typed.
        {u"BookName"_s, u"Learn%Qt"_s, {u"Learning Qt"_s}},
        {u"BookName"_s, u"Learning_R"_s, {u"Learning_Rust"_s}},
        {u"BookName"_s, u"g_Q"_s, {u"Learning Qt"_s}},
        {u"BookName"_s, u"0%P"_s, {u"100% Pure"_s}},
        // Not trimmed: a blank counts.
        {u"BookName"_s, u" Guide"_s, {u"O'Reilly Guide"_s}},
        {u"BookName"_s, u"Guide "_s, {}},
        {u"BookInputCode"_s, u"lq"_s, {u"Learning Qt"_s}},
        {u"BookName"_s, u"\\"_s, {}},
    };
    // The wildcard cases trace as follows. "g_Q" needs exactly one character between g and Q, as
    // in "g Q" of Learning Qt. "Learning_R" matches only Learning_Rust, because Learning C++ has
    // "C" after its blank. "0%P" spans "0% P" in 100% Pure.
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.field + u" / "_s + c.text).toStdString());
        // Each case rebuilds the SQL and reopens BooksQuery with it; the trace names the field and
        // text of a failing case.
        ShowBooks(BuildBookFindSQL(c.field, c.text));
        EXPECT_EQ(listed(), c.found);
    }

    // The copies' fields go through the copies; the title's own directly.
    EXPECT_TRUE(BuildBookFindSQL(u"BookBarCode"_s, u"0012"_s).contains(u"Copies_tab"_s));
    EXPECT_FALSE(BuildBookFindSQL(u"BookName"_s, u"0012"_s).contains(u"Copies_tab"_s));
    // An empty text gives back the base SQL unchanged.
    EXPECT_EQ(BuildBookFindSQL(u"BookName"_s, {}), dm->BooksBaseSQL);

    // The sums follow the titles found.
    ShowBooks(BuildBookFindSQL(u"BookName"_s, u"Learning"_s));
    // "Learning" finds Learning C++ with two copies and none lent, plus Learning Qt and
    // Learning_Rust with no copies. TotalCount therefore sums to 2 and RemainCount to 2.
    EXPECT_EQ(dm->BooksQuery->SumsOf({u"TotalCount"_s, u"RemainCount"_s}),
              (QVariantList{qlonglong(2), qlonglong(2)}));

    // A text no search takes is refused in the program's words, and the list
    // stays as it was.
    EXPECT_THROW(ShowBooks(BuildBookFindSQL(u"BookName"_s, QString(2000, u'x'))), TDbError);
    // The list still holds the three titles of the "Learning" search that ran before the refused
    // one.
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(BooksRulesTest, FieldListAndTitlesOnLoan)
{
    QStringList labels;
    for (const TBookFindField &f : BookFindFields())
        labels.append(f.label);
    EXPECT_EQ(labels, (QStringList{u"书刊名称"_s, u"输入码"_s, u"主题词"_s, u"索书号"_s, u"丛编名"_s,
                                   u"书刊条码"_s, u"ISBN\\ISSN"_s, u"著者"_s, u"书刊类别"_s,
                                   u"馆藏类型"_s, u"出版单位"_s}));
    // The barcode field is the sixth entry, index 5. An unknown field name falls back to index 0,
    // the first entry.
    EXPECT_EQ(BookFindFieldIndex(u"BookBarCode"_s), 5);
    EXPECT_EQ(BookFindFieldIndex(u"Nothing"_s), 0);

    const qint64 out = addBook(u"Out now"_s);
    const qint64 back = addBook(u"Returned"_s);
    addBook(u"Never lent"_s);
    // "Out now" has an open loan, "Returned" only a returned one, and "Never lent" none. Only an
    // open loan puts a title on loan.
    addLoan(out, addCopy(out, u"A1"_s), false);
    addLoan(back, addCopy(back, u"B1"_s), true);
    ShowBooks(BooksOnLoanSQL());
    EXPECT_EQ(listed(), QSet<QString>{u"Out now"_s});
    ShowBooks();
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(BooksRulesTest, DeleteRefusedWithAnyLoanHistoryElseTakesCopiesAndPicture)
{
    const qint64 returned = addBook(u"All copies back"_s);
    addLoan(returned, addCopy(returned, u"R1"_s), true);
    const qint64 plain = addBook(u"Never lent"_s);
    addCopy(plain, u"P1"_s);
    addCopy(plain, u"P2"_s);
    addPicture(u"Book"_s, plain);
    addPicture(u"Reader"_s, plain);  // a reader's photo with the same number stays

    ShowBooks();
    // Locate moves BooksQuery's cursor, and DeleteBook acts on that current row.
    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookID"_s, returned));
    bool asked = false;
    // A returned loan is enough history to refuse. The check runs before the question, so the
    // callback is never called.
    EXPECT_EQ(DeleteBook([&] { return asked = true; }), TDeleteOutcome::InUse);
    EXPECT_FALSE(asked);
    EXPECT_EQ(count(u"Books_tab"_s, u"BookID = %1"_s.arg(returned)), 1);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(returned)), 1);

    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookID"_s, plain));
    // The callback stands for the confirmation: false cancels and leaves the copies, true deletes
    // the title with its copies.
    EXPECT_EQ(DeleteBook([] { return false; }), TDeleteOutcome::Cancelled);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(plain)), 2);
    EXPECT_EQ(DeleteBook([] { return true; }), TDeleteOutcome::Deleted);
    EXPECT_EQ(count(u"Books_tab"_s, u"BookID = %1"_s.arg(plain)), 0);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(plain)), 0);
    // Only the Book picture goes; the one left with this JoinID is the Reader photo.
    EXPECT_EQ(count(u"Pictures_tab"_s, u"JoinID = %1"_s.arg(plain)), 1);
    EXPECT_EQ(count(u"Pictures_tab"_s, u"PictureCate = 'Reader'"_s), 1);
    // The list is read again afterwards, leaving only the refused title.
    EXPECT_EQ(dm->BooksQuery->RecordCount(), 1);

    // A loan recorded by another workstation after the list was read still
    // keeps the title.
    const qint64 late = addBook(u"Lent meanwhile"_s);
    const qint64 lateCopy = addCopy(late, u"L1"_s);
    ShowBooks();
    ASSERT_TRUE(dm->BooksQuery->Locate(u"BookID"_s, late));
    // The callback records a returned loan while the question is open. The history is therefore
    // checked again after confirmation, and the title and its copy stay.
    EXPECT_EQ(DeleteBook([&] {
                  addLoan(late, lateCopy, true);
                  return true;
              }),
              TDeleteOutcome::InUse);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(late)), 1);
}

TEST_P(BooksRulesTest, MergeMovesCopiesAndLoansAndCountsAgain)
{
    const qint64 target = addBook(u"Survivor"_s);
    const qint64 a = addBook(u"Duplicate A"_s);
    const qint64 b = addBook(u"Duplicate B"_s);
    const qint64 other = addBook(u"Someone else"_s);
    addCopy(target, u"T1"_s);
    const qint64 a1 = addCopy(a, u"A1"_s);
    const qint64 a2 = addCopy(a, u"A2"_s);
    const qint64 b1 = addCopy(b, u"B1"_s);
    addCopy(other, u"O1"_s);
    addLoan(a, a1, false);
    addLoan(a, a2, true);
    addLoan(b, b1, false);
    // A stale counter on the survivor is set right from the copies.
    exec(u"UPDATE Books_tab SET TotalCount = 7, LoanCount = 5 WHERE BookID = ?"_s, {target});
    for (qint64 id : {target, a, b, other})
        addPicture(u"Book"_s, id);

    // The target also appears among the sources and must be skipped rather than deleted.
    MergeBooks(target, {a, target, b});

    // T1 plus A1, A2 and B1 makes 4 copies. A1 and B1 are open loans, so LoanCount is 2. A2's
    // returned loan moves with the rest but is not counted.
    EXPECT_EQ(single(u"SELECT TotalCount FROM Books_tab WHERE BookID = ?"_s, {target}).toInt(), 4);
    EXPECT_EQ(single(u"SELECT LoanCount FROM Books_tab WHERE BookID = ?"_s, {target}).toInt(), 2);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(target)), 4);
    EXPECT_EQ(count(u"LoanList_tab"_s, u"BookID = %1"_s.arg(target)), 3);
    EXPECT_EQ(count(u"Books_tab"_s, u"BookID IN (%1, %2)"_s.arg(a).arg(b)), 0);
    // The pictures of the merged titles are removed. The survivor's picture and the untouched
    // title's picture remain.
    EXPECT_EQ(count(u"Pictures_tab"_s, u"1=1"_s), 2);  // the survivor's and the other title's
    EXPECT_EQ(count(u"Pictures_tab"_s, u"JoinID = %1"_s.arg(target)), 1);
    // A title not named in the merge keeps its copy and its counter.
    EXPECT_EQ(single(u"SELECT TotalCount FROM Books_tab WHERE BookID = ?"_s, {other}).toInt(), 1);
    EXPECT_EQ(count(u"Copies_tab"_s, u"BookID = %1"_s.arg(other)), 1);
}

// Each test runs once for every parameter in BothKinds, named by KindName.
INSTANTIATE_TEST_SUITE_P(BothKinds, BooksRulesTest, BothKinds, KindName);

} // namespace
