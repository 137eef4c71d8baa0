#include "WindowFit.h"

#include "DataGrid.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace {

// The columns' total width before a fitter first scaled them.
constexpr const char *kNaturalWidth = "naturalColumnsWidth";

QRect &areaOverride()
{
    static QRect area;
    return area;
}

// Scales the visible columns to the viewport's width at each resize.
class TColumnFitter : public QObject
{
public:
    explicit TColumnFitter(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
        // A reopened list lays its columns out afresh.
        const auto fitLater = [this] { QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection); };
        connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, fitLater);
        if (QAbstractItemModel *model = grid->model()) {
            connect(model, &QAbstractItemModel::modelReset, this, fitLater);
            connect(model, &QAbstractItemModel::layoutChanged, this, fitLater);
        }
    }

    void fit()
    {
        QHeaderView *header = m_grid->horizontalHeader();
        QList<int> columns;
        int total = 0;
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            columns.append(c);
            total += header->sectionSize(c);
        }
        // A grid not shown yet has no width of its own to fill.
        const int room = m_grid->viewport()->width() - 1;
        if (!m_grid->isVisible() || columns.isEmpty() || total <= 0 || room <= 0 || total == room)
            return;
        if (!m_grid->property(kNaturalWidth).isValid())
            m_grid->setProperty(kNaturalWidth, total);
        int left = room;
        for (int i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            const int width = i + 1 == columns.size()
                                  ? left
                                  : int(qint64(header->sectionSize(c)) * room / total);
            const int kept = std::max(width, header->minimumSectionSize());
            header->resizeSection(c, kept);
            left -= kept;
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == m_grid->viewport())
            fit();
        return false;
    }

private:
    QTableView *m_grid;
};

} // namespace

QRect AvailableArea(const QWidget *window)
{
    if (areaOverride().isValid())
        return areaOverride();
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 728);
}

void SetAvailableAreaOverride(const QRect &area)
{
    areaOverride() = area;
}

namespace {

bool framed(const QWidget *window)
{
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

// move() places a framed window by its frame, but one the window manager
// has not framed yet (a window being shown) by its own top-left corner:
// there the frame's room goes on top, or the title bar ends up above the
// area once the frame comes.
void moveFrameTo(QWidget *window, const QPoint &frameCorner, const QMargins &frame)
{
    window->move(framed(window) ? frameCorner : frameCorner + QPoint(frame.left(), frame.top()));
}

} // namespace

QMargins WindowFrameMargins(const QWidget *window)
{
    if (window && framed(window)) {
        const QRect f = window->frameGeometry(), g = window->geometry();
        return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
    }
    // A usual title bar and borders (some themes' bottom border is thicker).
    return {4, 32, 4, 8};
}

QSize GridContentSize(const QTableView *grid, int rows)
{
    const QHeaderView *titles = grid->horizontalHeader();
    const QHeaderView *rowHeader = grid->verticalHeader();
    // The titles (with a filter row), the row header and a footer row.
    const int left = rowHeader->isHidden() ? 0 : rowHeader->sizeHint().width();
    const int top = titles->isHidden() ? 0 : titles->sizeHint().height();
    const auto *dataGrid = qobject_cast<const TDataGrid *>(grid);
    const int bottom = dataGrid && dataGrid->FooterVisible() ? rowHeader->defaultSectionSize() : 0;
    int width = 2 * grid->frameWidth() + left;
    // Columns fitted to the grid's width count as wide as they were.
    const QVariant natural = grid->property(kNaturalWidth);
    if (natural.isValid()) {
        width += natural.toInt();
    } else {
        for (int c = 0; c < titles->count(); ++c)
            if (!titles->isSectionHidden(c))
                width += titles->sectionSize(c);
    }
    const int rowCount = grid->model() ? grid->model()->rowCount() : 0;
    const int shownRows = std::min(rows, std::max(rowCount, 1));
    const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int height = 2 * grid->frameWidth() + top + bottom
                       + shownRows * rowHeader->defaultSectionSize();
    return {width + (rowCount > shownRows ? scrollBar : 0) + 2, height + 2};
}

void FitWindowToGrid(QWidget *window, QTableView *grid, int rows)
{
    const QSize need = GridContentSize(grid, rows);
    const QSize around = window->size() - grid->size();
    const QMargins frame = WindowFrameMargins(window);
    const QRect area = AvailableArea(window);
    const QSize most(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    window->resize((need + around).expandedTo(window->size()).boundedTo(most));
    // A window that cannot be as small as asked still keeps its title bar
    // in the area.
    const QPoint corner(area.left() + std::max(0, area.width() - window->width() - frame.left() - frame.right()) / 2,
                        area.top() + std::max(0, area.height() - window->height() - frame.top() - frame.bottom()) / 2);
    moveFrameTo(window, corner, frame);
}

void PlaceInsideAvailableArea(QWidget *window)
{
    const QMargins frame = WindowFrameMargins(window);
    const QRect area = AvailableArea(window);
    const QSize most(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    if (window->width() > most.width() || window->height() > most.height())
        window->resize(window->size().boundedTo(most));
    const QPoint corner = framed(window) ? window->frameGeometry().topLeft()
                                         : window->geometry().topLeft() - QPoint(frame.left(), frame.top());
    const int outerW = window->width() + frame.left() + frame.right();
    const int outerH = window->height() + frame.top() + frame.bottom();
    // The title bar first, when the window is taller than the area.
    const int x = std::max(area.left(), std::min(corner.x(), area.right() + 1 - outerW));
    const int y = std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - outerH));
    if (QPoint(x, y) != corner)
        moveFrameTo(window, QPoint(x, y), frame);
}

void FitColumnsToWidth(QTableView *grid)
{
    if (grid->findChild<TColumnFitter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    auto *fitter = new TColumnFitter(grid);
    fitter->fit();
}
