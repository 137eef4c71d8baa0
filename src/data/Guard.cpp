#include "Guard.h"

#include "DbError.h"
#include "Messages.h"
#include "SilentAbort.h"

#include <QString>

bool RunGuarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const TSilentAbort &) {
    } catch (const TDbError &e) {
        // A duplicate or a busy database is said in the program's words
        // alone: the driver's text would only confuse.
        ShowError(e.kind() == TDbErrorKind::Other ? e.fullText() : e.message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
