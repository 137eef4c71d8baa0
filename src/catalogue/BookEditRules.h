#pragma once

// The rules of the book editor, callable without its window: the lookup
// statements it runs as the librarian types, the existing-title checks and
// the save of a title together with its picture and its copies.

#include <QString>

class TPicManager;

// The categories whose code or name contains the typed text ("%" and "_"
// typed stay wildcards), in code order.
QString BookCateLookupSql(const QString &typed);
// The publishers whose input code or name contains the typed text.
QString PublisherLookupSql(const QString &typed);

enum class TTitleCheck { Name, ISBNISSN };
// The titles of the book list's statement that already carry the name (or
// the ISBN/ISSN) exactly, other than the title being edited (`editedBookID`,
// 0 for a new one); empty when the trimmed text is empty.
QString ExistingTitleSql(TTitleCheck check, const QString &typed, qint64 editedBookID);
// The book list's statement for one title (the editor switching to it).
QString OneTitleSql(qint64 bookID);

// The message when the title was deleted on another workstation while the
// editor was open.
QString TitleGoneMessage();

// Saves the title of BooksQuery (in insert or edit state) with its picture
// and the cached copies of CopiesQuery in one transaction: a new title gets
// TotalCount = its copies and gives them its new BookID; an existing one
// moves TotalCount by the copies added minus those removed since
// LoadCopies, in the database, never by writing back a count read earlier.
// A failed check or a database error rolls everything back, leaves the
// title, its picture and its copies as the librarian entered them, and
// throws (TSilentAbort after a check's message, TDbError otherwise).
void SaveBook(TPicManager &pictures);
