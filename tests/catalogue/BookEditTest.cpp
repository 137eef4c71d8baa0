// The book editor and the copies of a title: the copy rules, the copy
// dialog, the editor's lookups and the save of title and copies in one
// transaction, on both database kinds.

#include "shell/ShellFixture.h"

#include "catalogue/BookEditRules.h"
#include "catalogue/BookFindFrm.h"
#include "catalogue/BooksEditFrm.h"
#include "catalogue/CopyEditFrm.h"
#include "catalogue/CopyRules.h"
#include "catalogue/EditButton.h"
#include "data/DataDict.h"
#include "data/DbError.h"
#include "data/SilentAbort.h"
#include "forms/DBControls.h"
#include "forms/DataGrid.h"
#include "forms/DropDownFrm.h"
#include "forms/MessageBoxes.h"
#include "forms/ScanGuard.h"
#include "readers/PicManager.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Exercises the book editor and the copy rules behind it, once for each database kind in
// BothKinds. BookEditTest writes titles and copies straight into the tables, puts dm->BooksQuery
// into the state the book list leaves it in, and then calls the rule functions on the shared dm
// datasets. The rule functions are LoadCopies, SaveCopy, DeleteCopy and SaveBook. A test has to
// open a title with editTitle or newTitle and call LoadCopies before it changes any copy, because
// copies stay pending until SaveBook writes them together with the title and the picture.
// BookEditorTest adds a shown editor window. It drives that window with key clicks, input-method
// commits and scanner bursts, and it answers each modal dialog the editor opens through
// TModalAnswer callbacks.
class BookEditTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // Runs before anything else, and the guard right after it returns before any database work
        // when the base fixture has skipped this kind.
        ShellTest::SetUp();
        if (IsSkipped())
            return;
        // CopyDefaults() is cleared here and again in TearDown, so nothing an earlier test left in
        // it reaches the copies of this one.
        CopyDefaults().clear();
        addUser(u"Admin"_s, u"管理员"_s);
        // Logged in as Admin because the saved copies record the operator, which
        // NewTitleSavesItsCopiesWithItsKeyAndCount checks as 'Admin'.
        loginAs(u"Admin"_s);
        // Built over dm->PicturesQuery with the category 'Book', the same PictureCate value that
        // pictureRows filters on in the tests below.
        pics = std::make_unique<TPicManager>(dm->PicturesQuery, u"Book"_s);
    }

    void TearDown() override
    {
        // Tears down in the reverse order of SetUp: the picture manager first, then the copy
        // defaults, then the base fixture.
        pics.reset();
        CopyDefaults().clear();
        ShellTest::TearDown();
    }

    // A title with its copies' barcodes; its BookID.
    qint64 addTitle(const QString &name, const QStringList &barcodes = {}, int totalCount = -1)
    {
        // TotalCount defaults to the number of barcodes. An explicit totalCount lets a test store
        // a count that disagrees with the copies, as
        // SavingMovesTotalCountByTheDifferenceInTheDatabase does by giving five copies a count of
        // 17.
        db->conn().Execute(u"INSERT INTO Books_tab(BookName,Author,BookType,TotalCount,LoanCount)VALUES(?,?,?,?,0)"_s,
                           {name, u"某著者"_s, u"图书"_s, totalCount < 0 ? int(barcodes.size()) : totalCount});
        // The new title is taken to be the row with the highest BookID, so a caller adds one title
        // at a time on this connection.
        const qint64 id = db->conn().SingleValue(u"SELECT MAX(BookID) FROM Books_tab"_s).toLongLong();
        for (const QString &b : barcodes)
            db->conn().Execute(u"INSERT INTO Copies_tab(BookID,BookBarCode,BookState)VALUES(?,?,?)"_s,
                               {id, b, u"可借"_s});
        return id;
    }

    qint64 copyID(const QString &barcode)
    {
        return db->conn().SingleValue(u"SELECT CopyID FROM Copies_tab WHERE BookBarCode = ?"_s, {barcode}).toLongLong();
    }

    // Sorted, so the comparisons in the tests do not depend on the order in which the database
    // returns the rows.
    QStringList barcodesOf(qint64 bookID)
    {
        QStringList out;
        QSqlQuery q = db->conn().ExecuteBound(
            u"SELECT BookBarCode FROM Copies_tab WHERE BookID = ?"_s, {bookID});
        while (q.next())
            out.append(q.value(0).toString());
        out.sort();
        return out;
    }

    int totalCount(qint64 bookID)
    {
        return db->conn().SingleValue(u"SELECT TotalCount FROM Books_tab WHERE BookID = ?"_s, {bookID}).toInt();
    }

    // The book list's row in the state the list puts it in before it opens
    // the editor.
    void editTitle(qint64 bookID)
    {
        // OneTitleSql narrows the list to this one title. The ASSERT stops the helper when the
        // title is missing, and Edit leaves the row in the Edit state that SaveBook expects for an
        // existing title.
        OpenQuery(dm->BooksQuery, OneTitleSql(bookID));
        ASSERT_FALSE(dm->BooksQuery->IsEmpty());
        dm->BooksQuery->Edit();
    }
    void newTitle(const QString &name)
    {
        // Append puts the list in Insert state. Name, author and type are filled because the save
        // refuses an empty author, as AFailedSaveLeavesTheTitleAsTyped shows.
        OpenQuery(dm->BooksQuery, dm->BooksBaseSQL);
        dm->BooksQuery->Append();
        field(dm->BooksQuery, u"BookName"_s)->SetValue(name);
        field(dm->BooksQuery, u"Author"_s)->SetValue(u"某著者"_s);
        field(dm->BooksQuery, u"BookType"_s)->SetValue(u"图书"_s);
    }
    static TField *field(TDataSet *ds, const QString &name) { return ds->FieldByName(name); }
    static QImage redSquare()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    int pictureRows(const QString &where = u"1=1"_s)
    {
        // The where text is appended to the query unchanged, so callers pass only fixed conditions
        // or numeric keys.
        return single(u"SELECT COUNT(*) FROM Pictures_tab WHERE "_s + where).toInt();
    }

    // The picture of the title in the rules' tests.
    std::unique_ptr<TPicManager> pics;

    // A copy added through the rules, as the copy dialog adds it.
    void addCopy(const QString &barcode)
    {
        // Appends a row and lets SaveCopy apply the barcode rules to it. On any exception the
        // appended row is cancelled before the rethrow, which leaves the dataset in Browse so the
        // BarcodeRules loop can go on to its next case.
        dm->CopiesQuery->Append();
        try {
            SaveCopy(barcode);
        } catch (...) {
            dm->CopiesQuery->Cancel();
            throw;
        }
    }
    bool selectCopy(const QString &barcode)
    {
        return dm->CopiesQuery->Locate(u"BookBarCode"_s, barcode);
    }
    QStringList listedBarcodes()
    {
        QStringList out;
        // Walks the copies dataset from its first row, so the current row is moved. The result is
        // sorted for comparison.
        for (dm->CopiesQuery->First(); !dm->CopiesQuery->Eof(); dm->CopiesQuery->Next())
            out.append(field(dm->CopiesQuery, u"BookBarCode"_s)->AsString());
        out.sort();
        return out;
    }
};

TEST_P(BookEditTest, NewTitleSavesItsCopiesWithItsKeyAndCount)
{
    newTitle(u"物权法"_s);
    // Called while BooksQuery is in Insert state, so the session starts with no original copies.
    LoadCopies();
    EXPECT_EQ(CopySession().OrigCopyCount, 0);
    for (const QString &b : {u"C001"_s, u"C002"_s, u"C003"_s})
        addCopy(b);
    EXPECT_EQ(CopyCount(), 3);
    // The three copies exist only as pending rows of CopiesQuery until SaveBook runs.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s), u"0"_s);

    SaveBook(*pics);
    const qint64 id = db->conn().SingleValue(u"SELECT BookID FROM Books_tab WHERE BookName = '物权法'"_s).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(totalCount(id), 3);
    EXPECT_EQ(barcodesOf(id), (QStringList{u"C001"_s, u"C002"_s, u"C003"_s}));
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s), u"3"_s);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookState = '可借' AND Operator = 'Admin'"_s), u"3"_s);
    // After a successful save the title is back in Browse and no copy change is left pending.
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Browse);
    EXPECT_FALSE(dm->CopiesQuery->UpdatesPending());
}

TEST_P(BookEditTest, SavingMovesTotalCountByTheDifferenceInTheDatabase)
{
    // Worked numbers: the stored count starts at 17 for five copies. The session deletes H3 and
    // adds H6 and H7, so it ends with 6 copies, one more than the 5 it loaded. Meanwhile another
    // connection adds X9 and raises the count to 18. The save adds the session's difference of +1
    // to the 18 in the database and stores 19, instead of writing 6 or 17+1.
    const qint64 id = addTitle(u"合同法"_s, {u"H1"_s, u"H2"_s, u"H3"_s, u"H4"_s, u"H5"_s}, 17);
    editTitle(id);
    LoadCopies();
    EXPECT_EQ(CopySession().OrigCopyCount, 5);
    ASSERT_TRUE(selectCopy(u"H3"_s));
    // DeleteCopy asks for confirmation through the callback it is given; returning true confirms
    // the deletion.
    EXPECT_EQ(DeleteCopy([] { return true; }), TCopyDeleteOutcome::Deleted);
    addCopy(u"H6"_s);
    addCopy(u"H7"_s);
    // Another workstation adds a copy of the same title meanwhile.
    auto other = db->openAnother();
    other->Execute(u"INSERT INTO Copies_tab(BookID,BookBarCode)VALUES(?,'X9')"_s, {id});
    other->Execute(u"UPDATE Books_tab SET TotalCount = TotalCount + 1 WHERE BookID = ?"_s, {id});

    SaveBook(*pics);
    EXPECT_EQ(totalCount(id), 17 + 1 + 1);
    EXPECT_EQ(barcodesOf(id), (QStringList{u"H1"_s, u"H2"_s, u"H4"_s, u"H5"_s, u"H6"_s, u"H7"_s, u"X9"_s}));
}

TEST_P(BookEditTest, BarcodeRules)
{
    const qint64 mine = addTitle(u"刑法"_s, {u"A-1"_s, u"A-2"_s});
    addTitle(u"民法"_s, {u"B-1"_s});
    // Each case reopens title mine with copies A-1 and A-2 and runs `before`. It then tries to add
    // `typed` through the rules. A refusal must throw TSilentAbort and show exactly the one
    // message about a barcode that already exists.
    struct Case {
        const char *name;
        std::function<void()> before;  // what the session did first
        QString typed;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"a new barcode", {}, u"N-1"_s, true},
        {"surrounding blanks go", {}, u"  N-1 "_s, true},
        {"an apostrophe", {}, u"N'1"_s, true},
        {"twice in one session", [this] { addCopy(u"N-1"_s); }, u"N-1"_s, false},
        {"twice, differing in case", [this] { addCopy(u"N-1"_s); }, u"n-1"_s, false},
        {"another title's barcode", {}, u"B-1"_s, false},
        {"this title's barcode", {}, u"A-1"_s, false},
        {"this title's barcode in other case", {}, u"a-2"_s, false},
        {"another title's barcode in other case", {}, u"b-1"_s, false},
        // Only A-Z fold, as in the database's unique index.
        {"another case of a letter beyond A-Z", [this] { addCopy(u"Ä-9"_s); }, u"ä-9"_s, true},
        {"a deleted copy's barcode",
         [this] {
             // An ASSERT inside one of these lambdas only leaves the lambda; the case itself still
             // goes on to its add.
             ASSERT_TRUE(selectCopy(u"A-2"_s));
             ASSERT_EQ(DeleteCopy([] { return true; }), TCopyDeleteOutcome::Deleted);
         },
         u"A-2"_s, true},
        {"a deleted new copy's barcode",
         [this] {
             addCopy(u"N-2"_s);
             ASSERT_TRUE(selectCopy(u"N-2"_s));
             ASSERT_EQ(DeleteCopy([] { return true; }), TCopyDeleteOutcome::Deleted);
         },
         u"N-2"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editTitle(mine);
        LoadCopies();
        if (c.before)
            c.before();
        // Collects the texts of the messages shown while it exists, so each case compares only its
        // own messages.
        TMessageRecorder messages;
        bool accepted = true;
        try {
            addCopy(c.typed);
        } catch (const TSilentAbort &) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(messages.texts(), c.accepted ? QStringList() : QStringList{u"您输入的书刊条码已存在。"_s});
        if (accepted) {
            SaveBook(*pics);
            // The barcode is stored trimmed, so '  N-1 ' is looked up as 'N-1'.
            EXPECT_TRUE(barcodesOf(mine).contains(c.typed.trimmed()));
            // The seeded count of 2 matched the copies, so after the save it must still equal the
            // number of copies stored.
            EXPECT_EQ(totalCount(mine), int(barcodesOf(mine).size()));
        }
        // Back to the two copies for the next case.
        exec(u"DELETE FROM Copies_tab WHERE BookID = %1"_s.arg(mine));
        exec(u"INSERT INTO Copies_tab(BookID,BookBarCode)VALUES(%1,'A-1'),(%1,'A-2')"_s.arg(mine));
        exec(u"UPDATE Books_tab SET TotalCount = 2 WHERE BookID = %1"_s.arg(mine));
        dm->CopiesQuery->CancelUpdates();
        dm->BooksQuery->Cancel();
    }
}

TEST_P(BookEditTest, ChangingACopyKeepsOrChecksItsBarcode)
{
    const qint64 mine = addTitle(u"刑法"_s, {u"A-1"_s, u"A-2"_s});
    addTitle(u"民法"_s, {u"B-1"_s});
    editTitle(mine);
    LoadCopies();
    TMessageRecorder messages;
    // Unchanged, or changed only in case and blanks: accepted as it is.
    for (const QString &typed : {u"A-1"_s, u" a-1 "_s}) {
        ASSERT_TRUE(selectCopy(u"A-1"_s) || selectCopy(u"a-1"_s));
        // Each pass edits the copy's room as well, so the save has a real change to write.
        dm->CopiesQuery->Edit();
        field(dm->CopiesQuery, u"BookRoom"_s)->SetValue(u"二楼"_s);
        // A copy whose own barcode comes back unchanged, or differing only in case and blanks, is
        // not a duplicate of itself. The second pass stores the trimmed 'a-1'.
        SaveCopy(typed);
    }
    // Changed to another copy's barcode: refused, the copy stays in edit.
    ASSERT_TRUE(selectCopy(u"A-2"_s));
    dm->CopiesQuery->Edit();
    // The refusal keeps the copy in Edit, so the dialog can let the barcode be corrected without
    // losing the other values.
    EXPECT_THROW(SaveCopy(u"B-1"_s), TSilentAbort);
    EXPECT_EQ(dm->CopiesQuery->State(), TDataSetState::Edit);
    dm->CopiesQuery->Cancel();
    EXPECT_EQ(messages.texts(), QStringList{u"您输入的书刊条码已存在。"_s});
    // An empty barcode is refused with the field's label.
    dm->CopiesQuery->Append();
    // Blanks are trimmed before the empty check, so two spaces count as an empty barcode.
    EXPECT_THROW(SaveCopy(u"  "_s), TSilentAbort);
    dm->CopiesQuery->Cancel();
    EXPECT_EQ(messages.texts().last(), u"书刊条码 (自编号)不能为空。"_s);

    SaveBook(*pics);
    EXPECT_EQ(barcodesOf(mine), (QStringList{u"A-2"_s, u"a-1"_s}));
    EXPECT_EQ(single(u"SELECT BookRoom FROM Copies_tab WHERE BookBarCode = 'a-1'"_s), u"二楼"_s);
}

TEST_P(BookEditTest, ABatchFreesBarcodesBeforeItTakesThem)
{
    // A barcode given up by a deleted copy and one given up by a changed
    // copy go to new copies of the same batch.
    const qint64 mine = addTitle(u"刑法"_s, {u"A-1"_s, u"A-2"_s});
    editTitle(mine);
    LoadCopies();
    TDataSet *copies = dm->CopiesQuery;
    // Posts directly instead of going through SaveCopy, which skips the duplicate check. The batch
    // can therefore hold A-1 and A-2 twice at once, and only the order of writes in SaveBook
    // decides whether the unique index accepts it.
    const auto add = [&](const QString &barcode) {
        copies->Append();
        field(copies, u"BookBarCode"_s)->SetValue(barcode);
        copies->Post();
    };
    add(u"A-1"_s);  // posted before the changes that free it
    add(u"A-2"_s);
    // Locate finds the first match, and the loaded A-1 is listed before the appended one.
    ASSERT_TRUE(selectCopy(u"A-1"_s));  // the loaded copy comes first
    copies->Edit();
    field(copies, u"BookBarCode"_s)->SetValue(u"A-9"_s);
    copies->Post();
    // Two pending rows carry A-2, so the loaded one is found by the CopyID the database still
    // holds for A-2.
    ASSERT_TRUE(copies->Locate(u"CopyID"_s, copyID(u"A-2"_s)));
    copies->Delete();
    // Read while the database still has A-1 on the loaded copy. After the save that same CopyID
    // must carry A-9, which shows a changed copy keeps its key.
    const qint64 changedID = copyID(u"A-1"_s);
    SaveBook(*pics);
    EXPECT_EQ(barcodesOf(mine), (QStringList{u"A-1"_s, u"A-2"_s, u"A-9"_s}));
    EXPECT_EQ(copyID(u"A-9"_s), changedID);
    // 2 loaded, 1 deleted and 2 added give 3.
    EXPECT_EQ(totalCount(mine), 3);
}

TEST_P(BookEditTest, ACopyWithLoanHistoryIsNotDeleted)
{
    const qint64 mine = addTitle(u"刑法"_s, {u"A-1"_s, u"A-2"_s});
    // The loan row has IsReturn = 1, so a copy with only a returned loan in its history still
    // cannot be deleted.
    exec(u"INSERT INTO LoanList_tab(CopyID,BookID,ReaderID,IsReturn)VALUES(%1,%2,1,1)"_s
             .arg(copyID(u"A-1"_s))
             .arg(mine));
    editTitle(mine);
    LoadCopies();
    ASSERT_TRUE(selectCopy(u"A-1"_s));
    bool asked = false;
    // The assignment makes the callback return true and also set asked. asked staying false shows
    // that HasLoans is decided before any confirmation is requested.
    EXPECT_EQ(DeleteCopy([&] { return asked = true; }), TCopyDeleteOutcome::HasLoans);
    EXPECT_FALSE(asked);
    ASSERT_TRUE(selectCopy(u"A-2"_s));
    // A refused confirmation leaves the copy in place and nothing pending.
    EXPECT_EQ(DeleteCopy([] { return false; }), TCopyDeleteOutcome::Cancelled);
    EXPECT_EQ(CopyCount(), 2);
    EXPECT_FALSE(dm->CopiesQuery->UpdatesPending());
}

TEST_P(BookEditTest, ATitleDeletedElsewhereSavesNothing)
{
    // Whether the post notices (a column changed) or the count does
    // (nothing changed, so the post writes nothing), no copy and no picture
    // is written and the librarian is told why.
    for (const bool memoChanged : {true, false}) {
        SCOPED_TRACE(memoChanged ? "memo changed" : "nothing changed");
        const qint64 mine = addTitle(u"刑法"_s, {u"A-1"_s});
        editTitle(mine);
        LoadCopies();
        addCopy(u"A-2"_s);
        if (memoChanged)
            field(dm->BooksQuery, u"Memo"_s)->SetValue(u"新备注"_s);
        // A pending picture for the title, so the test can check that the picture is not written
        // either.
        pics->LoadFor(int(mine));
        pics->SetPicture(redSquare());
        auto other = db->openAnother();
        other->Execute(u"DELETE FROM Copies_tab WHERE BookID = ?"_s, {mine});
        other->Execute(u"DELETE FROM Books_tab WHERE BookID = ?"_s, {mine});
        try {
            SaveBook(*pics);
            // Reached only when SaveBook returns without throwing.
            ADD_FAILURE() << "saved";
        } catch (const TDbError &e) {
            if (!memoChanged) {
                // Only the path where nothing changed is checked against the fixed text. Both
                // paths must keep SQL out of what the librarian is shown.
                EXPECT_EQ(e.message(), TitleGoneMessage());
            }
            EXPECT_FALSE(e.message().contains(u"SQL"_s)) << e.message().toStdString();
        }
        EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s), u"0"_s);
        EXPECT_EQ(pictureRows(), 0);
        // After the failure the editor keeps everything as entered: the picture is still being
        // edited, the title is still in Edit, and both copies are still listed.
        EXPECT_TRUE(pics->Editing());
        EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Edit);
        EXPECT_EQ(listedBarcodes(), (QStringList{u"A-1"_s, u"A-2"_s}));
        // Both datasets are cancelled so the second pass can open a freshly added title.
        dm->BooksQuery->Cancel();
        dm->PicturesQuery->Cancel();
    }
}

TEST_P(BookEditTest, AFailedSaveLeavesTheTitleAsTyped)
{
    newTitle(u"物权法"_s);
    LoadCopies();
    addCopy(u"C001"_s);
    field(dm->BooksQuery, u"Author"_s)->Clear();
    {
        TMessageRecorder messages;
        // The missing author is refused with its message before anything is written.
        EXPECT_THROW(SaveBook(*pics), TSilentAbort);
        EXPECT_EQ(messages.texts(), QStringList{u"著者不能为空。"_s});
    }
    // A barcode another workstation took after the check fails the batch
    // after the title was written: all of it is rolled back.
    field(dm->BooksQuery, u"Author"_s)->SetValue(u"某著者"_s);
    auto other = db->openAnother();
    // BookID 999 does not need to exist. Only the barcode matters, and it takes C001 after addCopy
    // already accepted it.
    other->Execute(u"INSERT INTO Copies_tab(BookID,BookBarCode)VALUES(999,'C001')"_s);
    // Key 0 is used because the new title has no key yet. The picture is joined to the real key
    // when the save succeeds.
    pics->LoadFor(0);
    pics->SetPicture(redSquare());
    // The copy insert fails after the title row was written, and the whole transaction is rolled
    // back: no title row and no picture row remain.
    EXPECT_THROW(SaveBook(*pics), TDbError);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab"_s), u"0"_s);
    EXPECT_EQ(pictureRows(), 0);
    EXPECT_TRUE(pics->HasPicture());
    // The failed save leaves the title in Insert with the typed values and the pending copy, so a
    // retry needs no retyping.
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Insert);
    EXPECT_EQ(field(dm->BooksQuery, u"BookName"_s)->AsString(), u"物权法"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"Author"_s)->AsString(), u"某著者"_s);
    EXPECT_EQ(listedBarcodes(), QStringList{u"C001"_s});

    // Once the other copy is gone the same input saves.
    other->Execute(u"DELETE FROM Copies_tab WHERE BookID = 999"_s);
    SaveBook(*pics);
    const qint64 id = db->conn().SingleValue(u"SELECT BookID FROM Books_tab"_s).toLongLong();
    EXPECT_EQ(barcodesOf(id), QStringList{u"C001"_s});
    EXPECT_EQ(totalCount(id), 1);
    // The picture is stored under the key the title received in this save.
    EXPECT_EQ(pictureRows(u"PictureCate = 'Book' AND JoinID = %1"_s.arg(id)), 1);
}

TEST_P(BookEditTest, LookupsQuoteWhatIsTypedAndKeepWildcards)
{
    exec(u"INSERT INTO Publishers_tab(PublisherName,PublisherInputCode,PublisherPlace)VALUES"
         "('法律出版社','FLCBS','北京'),('O''Reilly','OREILLY','Sebastopol'),('100%书局','BFSJ','上海')"_s);
    exec(u"INSERT INTO BookCate_tab(BookCateParentID,BookCateCode,BookCateName)VALUES(0,'D9','法律'),(0,'D','政治、法律')"_s);
    // Returns the sorted values of one column from the query built by a lookup function.
    const auto names = [&](const QString &sql, const QString &column) {
        QStringList out;
        QSqlQuery q = db->conn().Select(sql);
        while (q.next())
            out.append(q.value(column).toString());
        out.sort();
        return out;
    };
    struct Case {
        QString typed;
        QStringList publishers;
    };
    for (const Case &c : std::vector<Case>{
             {u"法律"_s, {u"法律出版社"_s}},
             {u"flc"_s, {u"法律出版社"_s}},
             {u"O'Re"_s, {u"O'Reilly"_s}},
             {u"'; DROP TABLE Publishers_tab; --"_s, {}},
             {u"法%社"_s, {u"法律出版社"_s}},
             {u"C_S"_s, {u"法律出版社"_s}},
             {u"100%"_s, {u"100%书局"_s}},
         }) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(names(PublisherLookupSql(c.typed), u"PublisherName"_s), c.publishers);
    }
    // The code is matched without regard to case, and 'd9' does not bring in D. The name lookup in
    // the next line matches both categories whose name contains the text.
    EXPECT_EQ(names(BookCateLookupSql(u"d9"_s), u"BookCateCode"_s), QStringList{u"D9"_s});
    EXPECT_EQ(names(BookCateLookupSql(u"法律"_s), u"BookCateCode"_s), (QStringList{u"D"_s, u"D9"_s}));
}

// Runs every BookEditTest case once per database kind, named by KindName.
INSTANTIATE_TEST_SUITE_P(Kinds, BookEditTest, BothKinds, KindName);

// The editor over the list's row, shown and active as the librarian sees it.
class BookEditorTest : public BookEditTest
{
protected:
    std::unique_ptr<TBooksEditForm> openEditor()
    {
        // Shown and made the active window so that focus moves and key events behave as they do
        // for a person at the screen.
        auto editor = std::make_unique<TBooksEditForm>();
        editor->show();
        QApplication::setActiveWindow(editor.get());
        return editor;
    }

    static void typeInto(QWidget *box, const QString &text)
    {
        // Key clicks go to the widget that is passed in, whatever had the focus before.
        box->setFocus();
        QTest::keyClicks(box, text);
    }
    // A scanner: every key of each code and its Enter, without a pause,
    // into whatever has the focus when the key comes.
    static void scan(const QStringList &codes)
    {
        for (const QString &code : codes) {
            for (const QChar c : QString(code + u'\r')) {
                // Qt's key codes for letters are the upper-case character codes, so the key is
                // upper-cased while the event text keeps the character as scanned.
                const Qt::Key key = c == u'\r' ? Qt::Key_Return : Qt::Key(c.toUpper().unicode());
                // The focus widget is looked up again for every key, so if the focus moves in the
                // middle of a code, the rest of that code follows it, as real scanner input would.
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, c, Qt::NoModifier);
            }
        }
    }
    QString barcodeField() { return field(dm->CopiesQuery, u"BookBarCode"_s)->AsString(); }
    static QString labels(const TBooksEditForm &e)
    {
        // The three count labels are joined with spaces so a test can check them in one
        // comparison.
        return e.LblTotalCount->text() + u' ' + e.LblLoanCount->text() + u' ' + e.LblRemainCount->text();
    }
};

TEST_P(BookEditorTest, ScannedBarcodesBecomeCopiesWithTheCarriedValues)
{
    // A room entry in the data dictionary, which the copy dialog must offer in its room list.
    db->conn().Execute(u"INSERT INTO Items_tab(ItemCate,ItemName)VALUES(?,'二楼书库')"_s,
                       {DictCategoryOf(u"BookRoom"_s)});
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    EXPECT_EQ(editor->PageControl->currentWidget(), editor->TabBaseInfo);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditISBNISSN);
    typeInto(editor->EditCateCode, u"d9"_s);
    // The classification number is upper-cased as it is typed.
    EXPECT_EQ(editor->EditCateCode->text(), u"D9"_s);

    const QStringList scanned = {u"S0001"_s, u"S0002"_s, u"S0003"_s, u"S0004"_s, u"S0005"_s};
    QStringList seen;
    // The callback runs when the editor opens the copy dialog modally, and the value it returns
    // becomes the dialog's result.
    TModalAnswer answer([&](QDialog &d) {
        auto &copy = dynamic_cast<TCopyEditForm &>(d);
        EXPECT_EQ(copy.windowTitle(), u"卷册复本信息"_s);
        EXPECT_TRUE(copy.CboBookRoom->findText(u"二楼书库"_s) >= 0);
        copy.show();
        QApplication::setActiveWindow(&copy);
        EXPECT_EQ(QApplication::focusWidget(), copy.EditBarCode);
        // The call-number button takes the classification number as typed.
        EditButtonOf(copy.EditBookCode)->trigger();
        EXPECT_EQ(copy.EditBookCode->text(), u"D9"_s);
        copy.CboBookRoom->setEditText(u"二楼书库"_s);
        typeInto(copy.EditPrice, u"12.50"_s);
        copy.EditBarCode->setFocus();
        for (const QString &barcode : scanned) {
            // Every key of a scan back to back into whatever has the focus,
            // the Enter included, then the button.
            QWidget *target = QApplication::focusWidget();
            seen.append(target == copy.EditBarCode ? u"barcode box"_s : target->objectName());
            for (const QChar c : barcode)
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), c, Qt::NoModifier);
            // Enter goes to whatever has the focus after the keys, which may be a different widget
            // from the one the code went into.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_Return, QChar(u'\r'), Qt::NoModifier);
            EXPECT_EQ(field(dm->CopiesQuery, u"BookBarCode"_s)->AsString(), barcode);
            copy.BtnSaveAdd->click();
            // The next copy: empty barcode, the previous values carried.
            EXPECT_EQ(copy.EditBarCode->text(), QString());
            EXPECT_EQ(copy.EditBookCode->text(), u"D9"_s);
            EXPECT_EQ(copy.CboBookRoom->currentText(), u"二楼书库"_s);
            // Each new copy starts in the state the rules give new copies.
            EXPECT_EQ(field(dm->CopiesQuery, u"BookState"_s)->AsString(), u"可借"_s);
        }
        copy.BtnCancel->click();
        return copy.result();
    });
    editor->ActAddCopy->trigger();
    EXPECT_EQ(seen, QStringList(5, u"barcode box"_s));
    EXPECT_EQ(listedBarcodes(), scanned);
    EXPECT_EQ(dm->CopiesQuery->State(), TDataSetState::Browse);
    // The labels show the five pending copies before anything is saved.
    EXPECT_EQ(labels(*editor), u"总册数：5 借出册数：0 剩余册数：5"_s);
    // The copy list offers no filter row: reopening it would drop them.
    EXPECT_FALSE(editor->DataGrid->FilterRowVisible());

    // A cover on the picture page, saved with the title.
    editor->PageControl->setCurrentWidget(editor->TabPicture);
    editor->PicManager->SetPicture(redSquare());
    EXPECT_TRUE(editor->ImgPicContent->HasPicture());

    // Save writes the title, the five copies and the cover. The checks below read them back from
    // the tables.
    editor->BtnSave->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    const qint64 id = db->conn().SingleValue(u"SELECT BookID FROM Books_tab"_s).toLongLong();
    EXPECT_EQ(barcodesOf(id), scanned);
    EXPECT_EQ(pictureRows(u"PictureCate = 'Book' AND JoinID = %1"_s.arg(id)), 1);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookCode = 'D9' AND BookRoom = '二楼书库' AND Price = 12.5"_s),
              u"5"_s);
    EXPECT_EQ(totalCount(id), 5);
}

TEST_P(BookEditorTest, CancelWritesNothingAndSaveAddStartsAFreshTitle)
{
    newTitle(u"物权法"_s);
    {
        auto editor = openEditor();
        TModalAnswer answer([&](QDialog &d) {
            auto &copy = dynamic_cast<TCopyEditForm &>(d);
            copy.EditBarCode->setText(u"K1"_s);
            copy.BtnSaveExit->click();
            return copy.result();
        });
        editor->ActAddCopy->trigger();
        // The copy exists only in the session; cancelling the editor must leave the tables
        // untouched.
        EXPECT_EQ(CopyCount(), 1);
        editor->BtnCancel->click();
        EXPECT_EQ(editor->result(), QDialog::Rejected);
    }
    // The list would cancel its row after a rejected editor, so the test does the same before the
    // second title.
    dm->BooksQuery->Cancel();
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab"_s), u"0"_s);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab"_s), u"0"_s);
    // The copies dataset is closed after the cancel.
    EXPECT_FALSE(dm->CopiesQuery->Active());

    newTitle(u"物权法"_s);
    auto editor = openEditor();
    // The input code follows the name as it is typed.
    editor->EditBookName->clear();
    editor->EditBookName->setFocus();
    // Each character is committed through an input-method event, and the editor derives the input
    // code from the name after every commit.
    for (const QString &syllable : {u"合"_s, u"同"_s, u"法"_s}) {
        // Chinese arrives through the input method, a character at a time.
        QInputMethodEvent typed;
        typed.setCommitString(syllable);
        QApplication::sendEvent(editor->EditBookName, &typed);
    }
    EXPECT_EQ(editor->EditBookInputCode->text(), u"HTF"_s);
    TModalAnswer answer([&](QDialog &d) {
        auto &copy = dynamic_cast<TCopyEditForm &>(d);
        copy.EditBarCode->setText(u"K2"_s);
        copy.BtnSaveExit->click();
        return copy.result();
    });
    editor->ActAddCopy->trigger();
    // With ChkAddNew checked, saving keeps the editor open for another title, so the result must
    // not be Accepted.
    editor->ChkAddNew->setChecked(true);
    // The page is switched away from the first page, so the check below shows that the
    // save-and-add returns to TabBaseInfo.
    editor->PageControl->setCurrentWidget(editor->TabAddInfo);
    editor->BtnSave->click();
    EXPECT_FALSE(editor->result() == QDialog::Accepted);
    EXPECT_EQ(single(u"SELECT BookInputCode FROM Books_tab WHERE BookName = '合同法'"_s), u"HTF"_s);
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookBarCode = 'K2'"_s), u"1"_s);
    // A new empty title with an empty copy list, on the first page.
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Insert);
    EXPECT_EQ(editor->EditBookName->text(), QString());
    EXPECT_EQ(CopyCount(), 0);
    EXPECT_EQ(labels(*editor), u"总册数：0 借出册数：0 剩余册数：0"_s);
    EXPECT_EQ(editor->PageControl->currentWidget(), editor->TabBaseInfo);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditISBNISSN);
}

// In a list fed by the data dictionary one Enter takes the suggestion
// chosen and moves on, whether the list of suggestions is open or not; what
// is typed next goes into the next box.
TEST_P(BookEditorTest, OneEnterInADictionaryListTakesTheEntryAndMovesOn)
{
    // Three dictionary entries of the BookType category, two of which contain the character typed
    // in the first step.
    for (const QString &item : {u"图书"_s, u"图片"_s, u"期刊"_s})
        db->conn().Execute(u"INSERT INTO Items_tab(ItemCate,ItemName)VALUES(?,?)"_s,
                           {DictCategoryOf(u"BookType"_s), item});
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    // Sends the key to the focused widget of the open suggestion popup. The ASSERT only leaves
    // this lambda.
    const auto keyToPopup = [](Qt::Key key) {
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, key);
    };
    // Clears the box and commits the text through the input method, which is the route that opens
    // the suggestion list.
    const auto typeIn = [](TDBComboBox *combo, const QString &text) {
        combo->setFocus();
        combo->setEditText(QString());
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(combo->lineEdit(), &typed);
    };

    // The suggestions drop down; the first one chosen with Down.
    typeIn(editor->CboBookType, u"图"_s);
    keyToPopup(Qt::Key_Down);
    keyToPopup(Qt::Key_Return);
    // One Return both took the suggestion and closed the list, so the next typing lands in
    // EditCateCode.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditCateCode);
    QTest::keyClicks(QApplication::focusWidget(), u"i247"_s);
    EXPECT_EQ(editor->CboBookType->currentText(), u"图书"_s);
    EXPECT_EQ(editor->EditCateCode->text(), u"I247"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"BookType"_s)->AsString(), u"图书"_s);

    // Nothing chosen: the text as typed.
    typeIn(editor->CboBookType, u"期"_s);
    keyToPopup(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditCateCode);
    // A Return with no suggestion chosen keeps the typed text, even though it is not a dictionary
    // entry.
    EXPECT_EQ(field(dm->BooksQuery, u"BookType"_s)->AsString(), u"期"_s);

    // Leaves Insert, so the title is not left half-entered for teardown.
    dm->BooksQuery->Cancel();
}

TEST_P(BookEditorTest, CategoryAndPublisherComeFromTheDropDown)
{
    exec(u"INSERT INTO BookCate_tab(BookCateParentID,BookCateCode,BookCateName)VALUES(0,'D','政治、法律'),(0,'D9','法律')"_s);
    exec(u"INSERT INTO Publishers_tab(PublisherName,PublisherInputCode,PublisherPlace)VALUES"
         "('法律出版社','FLCBS','北京'),('O''Reilly','OREILLY','Sebastopol')"_s);
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    // The drop-down is answered by picking the row with `wanted` in `column`
    // (nothing: Esc).
    QString column, wanted;
    QStringList offered;
    // Records every value of `column` the drop-down offers. It accepts only when `wanted` is
    // non-empty and found, which selects that row; otherwise it returns Rejected, as Esc would.
    TModalAnswer answer([&](QDialog &d) {
        auto &drop = dynamic_cast<TDropDownForm &>(d);
        TDataSet *rows = drop.DataGrid->DataSet();
        offered.clear();
        for (rows->First(); !rows->Eof(); rows->Next())
            offered.append(rows->FieldByName(column)->AsString());
        if (wanted.isEmpty() || !rows->Locate(column, wanted))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    });
    // Replaces the box's text with one input-method commit, then presses Enter to open the
    // drop-down for it.
    const auto enterIn = [&](TDBEdit *box, const QString &typed) {
        box->setFocus();
        box->selectAll();
        QInputMethodEvent input;
        input.setCommitString(typed);
        QApplication::sendEvent(box, &input);
        QTest::keyClick(box, Qt::Key_Return);
    };

    column = u"BookCateCode"_s;
    wanted = u"D9"_s;
    enterIn(editor->EditCateCode, u"法"_s);
    // '法' matches both categories by name, so the code box's drop-down offers D and D9.
    EXPECT_EQ(offered, (QStringList{u"D"_s, u"D9"_s}));
    EXPECT_EQ(field(dm->BooksQuery, u"CateCode"_s)->AsString(), u"D9"_s);
    EXPECT_EQ(editor->EditCateName->text(), u"法律"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditCateName);

    // From the name box only the name changes.
    column = u"BookCateName"_s;
    wanted = u"政治、法律"_s;
    enterIn(editor->EditCateName, u"D"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"CateCode"_s)->AsString(), u"D9"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"CateName"_s)->AsString(), u"政治、法律"_s);

    // Esc picks nothing: the code stays, the name is what was typed.
    wanted.clear();
    enterIn(editor->EditCateName, u"自拟"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"CateCode"_s)->AsString(), u"D9"_s);
    EXPECT_EQ(field(dm->BooksQuery, u"CateName"_s)->AsString(), u"自拟"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditPublisher);

    column = u"PublisherName"_s;
    wanted = u"O'Reilly"_s;
    enterIn(editor->EditPublisher, u"o'r"_s);
    EXPECT_EQ(offered, QStringList{u"O'Reilly"_s});
    EXPECT_EQ(editor->EditPublisher->text(), u"O'Reilly"_s);
    EXPECT_EQ(editor->CboPublishPlace->currentText(), u"Sebastopol"_s);
    // The publisher's place is filled from the chosen row. The focus may sit on the combo box
    // itself or on its inner line edit.
    EXPECT_TRUE(editor->CboPublishPlace->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == editor->CboPublishPlace);
}

TEST_P(BookEditorTest, AnExistingTitleTakesOverTheEditor)
{
    const qint64 existing = addTitle(u"物权法"_s, {u"E1"_s, u"E2"_s});
    exec(u"UPDATE Books_tab SET ISBNISSN = '978-7-1' WHERE BookID = %1"_s.arg(existing));
    newTitle(u"新书"_s);
    auto editor = openEditor();
    // A pending copy of the new title, which must not survive taking over the existing title.
    addCopy(u"N1"_s);
    const auto typeAndEnter = [&](TDBEdit *box, const QString &typed) {
        box->setFocus();
        box->selectAll();
        QInputMethodEvent input;
        input.setCommitString(typed);
        QApplication::sendEvent(box, &input);
        QTest::keyClick(box, Qt::Key_Return);
    };
    bool open = false;
    QStringList listed;
    TMessageRecorder messages(true);
    TModalAnswer answer([&](QDialog &d) {
        auto &find = dynamic_cast<TBookFindForm &>(d);
        EXPECT_EQ(find.windowTitle(), u"查重检索"_s);
        listed.clear();
        for (int r = 0; r < find.DataGrid->model()->rowCount(); ++r)
            listed.append(find.DataGrid->model()->index(r, find.DataGrid->ColumnOf(u"BookName"_s)).data().toString());
        // While open is false the list is closed without a choice, so the new title and its copy
        // stay.
        if (!open)
            return int(QDialog::Rejected);
        find.BtnOpen->click();
        return find.result();
    });

    // A name nobody has: on to the next box.
    typeAndEnter(editor->EditBookName, u"没有的书"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditAuthor);
    EXPECT_TRUE(listed.isEmpty());
    // A title with that name: listed; closing the list keeps the new title.
    typeAndEnter(editor->EditBookName, u"物权法"_s);
    EXPECT_EQ(listed, QStringList{u"物权法"_s});
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Insert);
    EXPECT_EQ(CopyCount(), 1);
    // Opening it (and confirming) turns the editor into that title's.
    open = true;
    listed.clear();
    // The blanks around the ISBN are ignored when it is matched against the stored '978-7-1'.
    typeAndEnter(editor->EditISBNISSN, u" 978-7-1 "_s);
    EXPECT_EQ(listed, QStringList{u"物权法"_s});
    EXPECT_EQ(messages.texts(), QStringList{u"确定要编辑选中的书刊信息吗？"_s});
    EXPECT_EQ(dm->BooksQuery->State(), TDataSetState::Edit);
    EXPECT_EQ(field(dm->BooksQuery, u"BookID"_s)->Value().toLongLong(), existing);
    EXPECT_EQ(editor->EditBookName->text(), u"物权法"_s);
    // The copy list now holds the existing title's copies, and the pending N1 is dropped.
    EXPECT_EQ(listedBarcodes(), (QStringList{u"E1"_s, u"E2"_s}));
    EXPECT_EQ(labels(*editor), u"总册数：2 借出册数：0 剩余册数：2"_s);
    EXPECT_EQ(QApplication::focusWidget(), editor->EditISBNISSN);
    // The title itself does not count as an existing one.
    listed.clear();
    // The open title is left out of its own duplicate search.
    typeAndEnter(editor->EditBookName, u"物权法"_s);
    EXPECT_TRUE(listed.isEmpty());

    editor->BtnSave->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // Still one title row, and N1 was never written.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Books_tab"_s), u"1"_s);
    EXPECT_EQ(barcodesOf(existing), (QStringList{u"E1"_s, u"E2"_s}));
    EXPECT_EQ(totalCount(existing), 2);
}
TEST_P(BookEditorTest, TheCopyDialogRefusesATakenBarcodeAndStaysOpen)
{
    addTitle(u"民法"_s, {u"B-1"_s});
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    TMessageRecorder messages;
    TModalAnswer answer([&](QDialog &d) {
        auto &copy = dynamic_cast<TCopyEditForm &>(d);
        copy.show();
        QApplication::setActiveWindow(&copy);
        // Enter in the barcode box checks the barcode at once. On refusal the focus stays in the
        // box.
        QTest::keyClicks(copy.EditBarCode, u"B-1"_s);
        QTest::keyClick(copy.EditBarCode, Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList{u"您输入的书刊条码已存在。"_s});
        EXPECT_EQ(QApplication::focusWidget(), copy.EditBarCode);
        // Enter with a modifier moves on here; it does not save.
        copy.EditPrice->setFocus();
        // Enter with Ctrl only moves the focus on; the copy stays in Insert.
        QTest::keyClick(copy.EditPrice, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(dm->CopiesQuery->State(), TDataSetState::Insert);
        copy.BtnSaveExit->click();
        // Saving with the same taken barcode shows the message a second time and keeps the dialog
        // open.
        EXPECT_EQ(messages.texts().size(), 2);
        EXPECT_TRUE(copy.isVisible());
        EXPECT_EQ(dm->CopiesQuery->State(), TDataSetState::Insert);
        copy.EditBarCode->setText(u"B-2"_s);
        copy.BtnSaveExit->click();
        return copy.result();
    });
    // EditCopy(true) opens the dialog for a new copy and returns its result, here Accepted once
    // B-2 is saved.
    EXPECT_EQ(EditCopy(true), QDialog::Accepted);
    EXPECT_EQ(listedBarcodes(), QStringList{u"B-2"_s});
    // Changing a copy when there is none opens nothing.
    TDataSet *copies = dm->CopiesQuery;
    ASSERT_TRUE(selectCopy(u"B-2"_s));
    EXPECT_EQ(DeleteCopy([] { return true; }), TCopyDeleteOutcome::Deleted);
    // With no copy left there is nothing to change: Rejected comes back and the dataset stays in
    // Browse.
    EXPECT_EQ(EditCopy(false), QDialog::Rejected);
    EXPECT_EQ(copies->State(), TDataSetState::Browse);
}
TEST_P(BookEditorTest, EveryScanLandsInTheBarcodeBoxAndSaveAddHasAKey)
{
    addTitle(u"民法"_s, {u"T9000001"_s});
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    TMessageRecorder messages;
    TModalAnswer answer([&](QDialog &d) {
        auto &copy = dynamic_cast<TCopyEditForm &>(d);
        copy.show();
        QApplication::setActiveWindow(&copy);
        copy.EditBookCode->setText(u"D9"_s);
        copy.EditBarCode->setFocus();
        // A refused barcode is selected, so the next scan replaces it
        // instead of making a new barcode of both.
        scan({u"T9000001"_s});
        EXPECT_EQ(messages.texts(), QStringList{u"您输入的书刊条码已存在。"_s});
        // The refused text is left selected, so the next scan overwrites it.
        EXPECT_EQ(copy.EditBarCode->selectedText(), u"T9000001"_s);
        scan({u"T9000007"_s});
        EXPECT_EQ(barcodeField(), u"T9000007"_s);
        // An accepted scan moves the focus on to the call number.
        EXPECT_EQ(QApplication::focusWidget(), copy.EditBookCode);
        // Two scans back to back: the focus went on to the call number after
        // the first, but the second is a barcode too, and the call number
        // keeps what it held.
        scan({u"T9000008"_s, u"T9000009"_s});
        EXPECT_EQ(copy.EditBookCode->text(), u"D9"_s);
        EXPECT_EQ(copy.EditBarCode->text(), u"T9000009"_s);
        EXPECT_EQ(barcodeField(), u"T9000009"_s);
        // A person's typing stays where it is typed, Enter and all.
        copy.EditBookCode->setFocus();
        copy.EditBookCode->selectAll();
        // Three scan gaps between keys, so the guard treats this as typing by a person and lets it
        // stay in the call number.
        QTest::keyClicks(copy.EditBookCode, u"TP311"_s, Qt::NoModifier, 3 * TScanGuard::ScanGapMs);
        QTest::keyClick(copy.EditBookCode, Qt::Key_Return, Qt::NoModifier, 3 * TScanGuard::ScanGapMs);
        EXPECT_EQ(copy.EditBookCode->text(), u"TP311"_s);
        EXPECT_EQ(copy.EditBarCode->text(), u"T9000009"_s);
        EXPECT_NE(QApplication::focusWidget(), copy.EditBookCode);
        // Alt+A: saved, and the next copy starts in the barcode box.
        EXPECT_EQ(copy.BtnSaveAdd->text(), u"保存后继续添加(&A)"_s);
        // Alt+A is the mnemonic given by the '&A' in BtnSaveAdd's text.
        QTest::keyClick(&copy, Qt::Key_A, Qt::AltModifier);
        // Polls for up to 50 times 20 ms for the saved copy, leaving the save time to complete
        // after the key.
        for (int i = 0; i < 50 && !CopySession().HasBarcode(u"T9000009"_s); ++i)
            QTest::qWait(20);
        EXPECT_TRUE(CopySession().HasBarcode(u"T9000009"_s));
        EXPECT_EQ(dm->CopiesQuery->State(), TDataSetState::Insert);
        EXPECT_EQ(barcodeField(), QString());
        EXPECT_EQ(copy.EditBookCode->text(), u"TP311"_s);
        EXPECT_EQ(QApplication::focusWidget(), copy.EditBarCode);
        // Still only the one message from the first scan.
        EXPECT_EQ(messages.texts().size(), 1);
        copy.BtnCancel->click();
        return copy.result();
    });
    EXPECT_EQ(EditCopy(true), QDialog::Rejected);
    EXPECT_EQ(listedBarcodes(), QStringList{u"T9000009"_s});
}

TEST_P(BookEditorTest, AScanWhileTheRefusalIsUpWaitsForIt)
{
    addTitle(u"民法"_s, {u"T9000001"_s});
    newTitle(u"物权法"_s);
    auto editor = openEditor();
    // With the previous presenter replaced and real message boxes installed, the refusal appears
    // as an actual QMessageBox. The previous presenter is restored at the end of the test.
    const TMessagePresenter previous = SetMessagePresenter({});
    InstallMessageBoxes();
    QStringList seen;
    bool openWhenAnswered = false;
    TModalAnswer answer([&](QDialog &d) {
        auto &copy = dynamic_cast<TCopyEditForm &>(d);
        copy.show();
        QApplication::setActiveWindow(&copy);
        copy.EditBarCode->setFocus();
        // The next code and its Enter reach the message box; the person
        // reads it for a while and then presses Enter.
        QTimer::singleShot(50, [&] {
            // QPointer becomes null if the box is destroyed before the delayed Enter, and the
            // checks below test that before using it.
            QPointer<QWidget> box = QApplication::activeModalWidget();
            if (auto *message = qobject_cast<QMessageBox *>(box.data()))
                seen << message->text();
            if (!box)
                return;
            // This code and its Enter reach the message box. The guard must not let them close the
            // box; it holds them back.
            scan({u"T9000007"_s});
            // Waits past the guard's OpeningMs, checks that the box is still open, and then
            // answers it with Enter as a person would.
            QTimer::singleShot(TScanGuard::OpeningMs + 100, [&openWhenAnswered, box] {
                openWhenAnswered = box && box->isVisible();
                if (box)
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box.data(), Qt::Key_Return);
            });
        });
        scan({u"T9000001"_s});
        EXPECT_EQ(seen, QStringList{u"您输入的书刊条码已存在。"_s});
        EXPECT_TRUE(openWhenAnswered);
        // The held scan is applied to the barcode box once the box is answered. It is checked,
        // accepted, the focus moves on, and nothing is left held.
        EXPECT_EQ(barcodeField(), u"T9000007"_s);
        EXPECT_EQ(copy.focusWidget(), copy.EditBookCode);  // checked, and moved on
        EXPECT_TRUE(copy.ScanGuard()->HeldText().isEmpty());
        copy.BtnCancel->click();
        return copy.result();
    });
    EditCopy(true);
    SetMessagePresenter(previous);
}

// Runs every BookEditorTest case once per database kind.
INSTANTIATE_TEST_SUITE_P(Kinds, BookEditorTest, BothKinds, KindName);

} // namespace
