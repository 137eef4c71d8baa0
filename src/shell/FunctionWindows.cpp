// The registry of function windows: one line per window. A code that has no
// line here opens nothing yet.

#include "FunctionWindows.h"

#include "FunctionRegistry.h"
#include "ParFrm.h"
#include "UserFrm.h"
#include "UserLogFrm.h"
#include "catalogue/BookCateFrm.h"
#include "catalogue/BooksFrm.h"
#include "catalogue/DataDictFrm.h"
#include "catalogue/PublishersFrm.h"
#include "circulation/BylawFrm.h"
#include "circulation/LoanListFrm.h"
#include "circulation/LoanStatFrm.h"
#include "maintenance/AdvManFrm.h"
#include "maintenance/BackupDBFrm.h"
#include "readers/ReaderCateFrm.h"

// Readers.
#include "readers/ReadersFrm.h"

// The circulation desk.
#include "circulation/LoanAndReturnFrm.h"

// The registrations sit in the initialiser of a function-local static. C++ runs that initialiser
// once, even with concurrent first calls, so repeated calls register nothing twice.
void RegisterFunctionWindows()
{
    static const bool registered = [] {
        // RegisterFunctionWindow replaces and returns an earlier factory, so a second line with
        // the same code would silently take over the first one's window.
        RegisterFunctionWindow(54, MakeWindowFactory<TParForm>());
        RegisterFunctionWindow(11, MakeWindowFactory<TBooksForm>());
        RegisterFunctionWindow(12, MakeWindowFactory<TPublishersForm>());
        RegisterFunctionWindow(13, MakeWindowFactory<TBookCateForm>());
        RegisterFunctionWindow(51, MakeWindowFactory<TDataDictForm>());
        RegisterFunctionWindow(22, MakeWindowFactory<TReaderCateForm>());
        RegisterFunctionWindow(23, MakeWindowFactory<TBylawForm>());
        RegisterFunctionWindow(32, MakeWindowFactory<TLoanListForm>());
        RegisterFunctionWindow(41, MakeWindowFactory<TExceedForm>());
        RegisterFunctionWindow(42, MakeWindowFactory<TLoanStatForm>());
        RegisterFunctionWindow(53, MakeWindowFactory<TUserLogForm>());
        RegisterFunctionWindow(52, MakeWindowFactory<TUserForm>());
        RegisterFunctionWindow(55, MakeWindowFactory<TAdvManForm>());
        // NamedWindowFactory looks windows up by this exact string, so it must match the name the
        // menus pass.
        RegisterNamedWindow(QStringLiteral("TBackupDBForm"), MakeWindowFactory<TBackupDBForm>());

        // Readers.
        RegisterFunctionWindow(21, MakeWindowFactory<TReadersForm>());

        // The circulation desk.
        RegisterFunctionWindow(31, MakeWindowFactory<TLoanAndReturnForm>());
        // The value exists only to give the static an initialiser, and the void cast keeps the
        // variable from being reported as unused.
        return true;
    }();
    (void)registered;
}
