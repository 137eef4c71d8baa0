#pragma once

// The rules of a title's copies, callable without the book editor or the
// copy dialog. The copies of the title in the editor live in the data
// module's CopiesQuery with cached updates: every change stays in memory
// until the book editor saves the title (SaveBook), and closing the editor
// drops them.
//
// A barcode is free when no copy of another title carries it and no copy of
// this title carries it now. A barcode of a copy deleted during this editing
// session (still in the database until the save) may go to a new copy: the
// save applies deletions, then updates, then insertions.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the copy list held when the title's copies were loaded, and the
// barcodes in use since; refilled by every LoadCopies. Process-wide, like
// CopyDefaults, because the copy dialog and the editor share them.
struct TCopySession {
    int OrigCopyCount = 0;
    QList<qint64> LoadedCopyIDs;
    // The loaded copies' barcodes, plus every barcode saved in the copy
    // dialog since, minus those of copies deleted since.
    QStringList EditorBarcodes;

    // Compared with A-Z and a-z alike, as the database's unique index
    // compares them (and without surrounding blanks).
    bool HasBarcode(const QString &barcode) const;
    void AddBarcode(const QString &barcode);
    void RemoveBarcode(const QString &barcode);
};
TCopySession &CopySession();

// The fields carried from one copy into the next new one, in order.
QStringList CarriedCopyFields();

// Reopens CopiesQuery on the copies of the title in BooksQuery (none while
// the title is being added), fills the session from them, remembers the
// last copy's carried values and goes to the first copy.
void LoadCopies();
// CopyDefaults := the carried fields of CopiesQuery's current copy that are
// not empty; nothing when the list has no copies.
void RememberCopyDefaults();

// Writes the trimmed `typed` barcode into the copy being added or edited
// and refuses it ("您输入的书刊条码已存在。", focus on the barcode, silent
// abort) when the title has it already or another title's copy carries it.
// Barcodes that differ only in the case of A-Z are the same barcode. An
// edited copy keeping its barcode (up to that case and blanks) is accepted
// without asking the database.
void CheckBarcodeUnique(const QString &typed);
// Checks the copy being added or edited (barcode not empty, barcode free),
// posts it into the cache and remembers its carried values.
void SaveCopy(const QString &typedBarcode);

enum class TCopyDeleteOutcome {
    Deleted,      // gone from the list; the save deletes it
    NoCopy,       // the list is empty
    HasLoans,     // the copy has loan records: it stays
    Cancelled,    // the person answered no
};
// Deletes the current copy from the list (in the cache) once `confirm`
// agrees; a copy with any loan record is never deleted.
TCopyDeleteOutcome DeleteCopy(const std::function<bool()> &confirm);
// The message of a refused deletion.
QString CopyHasLoansMessage();
QString ConfirmDeleteCopyMessage();

// The number of copies in the list, saved or not.
int CopyCount();
