/*
 * Checks and records the copies of the title being edited, working on the data module's
 * CopiesQuery. LoadCopies opens the current title's copies and resets one program-wide session
 * holding the loaded CopyIDs, the original copy count and the barcodes known so far. SaveCopy and
 * DeleteCopy keep that barcode list in step as copies are posted and deleted. A barcode is refused
 * when it is already in the session, or in Copies_tab under a CopyID not loaded for this title.
 * The current copy's non-empty values are kept as "name=value" defaults for the next new copy.
 */
#include "CopyRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/DbHelpers.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"
#include "data/SilentAbort.h"
#include "data/TextFold.h"

using namespace Qt::StringLiterals;

namespace {

// Barcodes compare as the database's unique index compares them: A-Z and
// a-z alike (a scanner with Caps Lock on types the other case), every other
// letter as it is.
QString barcodeKey(const QString &barcode)
{
    // For example, "  AB12 " and "ab12" give the same key.
    return FoldAsciiCase(barcode.trimmed());
}

TDataSet *copies()
{
    return DM1->CopiesQuery;
}

bool editingCopy()
{
    const TDataSetState state = copies()->State();
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

[[noreturn]] void refuseBarcode(TField *barcode)
{
    // Declared noreturn, so a caller's later steps never run once a barcode is refused.
    FailFieldCheck(barcode, u"您输入的书刊条码已存在。"_s);
}

} // namespace

bool TCopySession::HasBarcode(const QString &barcode) const
{
    const QString key = barcodeKey(barcode);
    // A linear scan that folds each stored barcode; AddBarcode never stores two with the same key.
    for (const QString &known : EditorBarcodes)
        if (barcodeKey(known) == key)
            return true;
    return false;
}

void TCopySession::AddBarcode(const QString &barcode)
{
    // The trimmed text is stored, and a barcode equal by key to one already held is skipped.
    if (!HasBarcode(barcode))
        EditorBarcodes.append(barcode.trimmed());
}

void TCopySession::RemoveBarcode(const QString &barcode)
{
    const QString key = barcodeKey(barcode);
    // Every entry with the same key is removed.
    EditorBarcodes.removeIf([&key](const QString &known) { return barcodeKey(known) == key; });
}

TCopySession &CopySession()
{
    // Built on the first call and shared by the whole program; LoadCopies overwrites it for each
    // title.
    static TCopySession session;
    return session;
}

QStringList CarriedCopyFields()
{
    return {u"BookCode"_s, u"BookRoom"_s, u"BookPos"_s, u"VolumeInfo"_s, u"Price"_s};
}

void LoadCopies()
{
    TDataSet *books = DM1->BooksQuery;
    TDataSet *list = copies();
    // A title in Insert state gets a condition that no row matches, so the list opens empty but
    // with its columns; otherwise the title's BookID goes into the SQL as a number.
    const QString which = books->State() == TDataSetState::Insert
                              ? u"1<>1"_s
                              : u"BookID = "_s + QString::number(books->FieldByName(u"BookID"_s)->AsInteger());
    list->Close();
    list->SetSQL(u"SELECT * FROM Copies_tab WHERE \n"_s + which);
    list->Open();

    TCopySession &session = CopySession();
    // The session is reset before the walk, so counts and barcodes belong to this title only.
    session = TCopySession();
    session.OrigCopyCount = list->RecordCount();
    for (list->First(); !list->Eof(); list->Next()) {
        session.LoadedCopyIDs.append(list->FieldByName(u"CopyID"_s)->Value().toLongLong());
        session.AddBarcode(list->FieldByName(u"BookBarCode"_s)->AsString());
    }
    // The last copy is current after the walk: its values carry into the
    // next new copy.
    RememberCopyDefaults();
    list->First();
}

void RememberCopyDefaults()
{
    QStringList &defaults = CopyDefaults();
    defaults.clear();
    TDataSet *list = copies();
    // Nothing is carried when the list is closed, or when it is empty and no copy is being edited;
    // a copy being inserted counts as a row.
    if (!list->Active() || (!editingCopy() && list->IsEmpty()))
        return;
    for (const QString &name : CarriedCopyFields()) {
        const QString value = list->FieldByName(name)->AsString();
        // Empty values are skipped; BookCode "TP312" and Price "25" give "BookCode=TP312" and
        // "Price=25".
        if (!value.isEmpty())
            defaults.append(name + u'=' + value);
    }
}

void CheckBarcodeUnique(const QString &typed)
{
    TDataSet *list = copies();
    TField *barcode = list->FieldByName(u"BookBarCode"_s);
    const QString text = typed.trimmed();
    // The trimmed text is written into the field before any check, so a refused barcode stays in
    // the box.
    barcode->SetValue(text);
    // An edited copy that keeps its own barcode passes without a lookup, e.g. old value "ab12" and
    // typed "AB12".
    if (list->State() == TDataSetState::Edit && barcodeKey(barcode->OldValue().toString()) == barcodeKey(text))
        return;
    const TCopySession &session = CopySession();
    // This catches barcodes of copies posted in this session, which reach Copies_tab only when the
    // title is saved.
    if (session.HasBarcode(text))
        refuseBarcode(barcode);
    TDurEzeConn &conn = list->Connection();
    // The column is lowered to ASCII in the database's own dialect and compared with the folded
    // key.
    const QVariant found = conn.SingleValue(
        u"SELECT CopyID FROM Copies_tab WHERE %1 = ?"_s.arg(AsciiLowerSql(conn.Dialect().Kind(), u"BookBarCode"_s)),
        {barcodeKey(text)});
    // A hit on a loaded copy passes: a copy deleted in this session leaves the session but stays
    // in Copies_tab until the title is saved, so its barcode can be given again.
    if (!found.isNull() && !session.LoadedCopyIDs.contains(found.toLongLong()))
        refuseBarcode(barcode);
}

void SaveCopy(const QString &typedBarcode)
{
    TDataSet *list = copies();
    TField *barcode = list->FieldByName(u"BookBarCode"_s);
    barcode->SetValue(typedBarcode.trimmed());
    // The barcode must not be empty; if any check fails, the row is not posted.
    CheckFieldNotEmpty(barcode);
    CheckBarcodeUnique(typedBarcode);
    const QString saved = barcode->AsString();
    list->Post();
    // The barcode is added only after Post, so a failed Post leaves the session as it was.
    CopySession().AddBarcode(saved);
    // After the post the saved copy is current, so its values become the next defaults.
    RememberCopyDefaults();
}

QString CopyHasLoansMessage()
{
    return u"该复本已存在借阅记录，其信息不可以删除。"_s;
}

QString ConfirmDeleteCopyMessage()
{
    return u"你确定要删除这条卷册复本记录吗？"_s;
}

TCopyDeleteOutcome DeleteCopy(const std::function<bool()> &confirm)
{
    TDataSet *list = copies();
    if (!list->Active() || list->IsEmpty())
        return TCopyDeleteOutcome::NoCopy;
    // A copy added in this session has no key and no loans yet.
    const QVariant id = list->FieldByName(u"CopyID"_s)->Value();
    // Loans are checked before the confirmation, so the user is never asked about a copy that
    // cannot be deleted.
    if (!id.isNull() && ValueExists(QString::number(id.toLongLong()), u"CopyID"_s, u"LoanList_tab"_s, {}, false))
        return TCopyDeleteOutcome::HasLoans;
    if (!confirm())
        return TCopyDeleteOutcome::Cancelled;
    // The barcode is read before Delete removes the row.
    const QString barcode = list->FieldByName(u"BookBarCode"_s)->AsString();
    list->Delete();
    CopySession().RemoveBarcode(barcode);
    return TCopyDeleteOutcome::Deleted;
}

int CopyCount()
{
    TDataSet *list = copies();
    // A closed list counts as no copies.
    return list->Active() ? list->RecordCount() : 0;
}
