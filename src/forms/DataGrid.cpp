/*
 * Implements a table view over a TDataSet, through TDataGridModel, with a filter row, title-click
 * sorting on several columns, a sum footer, check-box columns and a column layout that is kept.
 * Filters, sorting and named conditions never filter rows in memory. Each change builds a TState,
 * turns it into SQL through TListQuery on top of m_baseSql, and reopens the dataset in reopenWith,
 * which restores the previous state and SQL if the open fails. The view's current row and the
 * dataset's record follow each other both ways. m_syncing stops each side from echoing the other,
 * and m_walking keeps the view still while bookmarks are gathered. Widths, hidden columns and
 * typed filter texts are keyed by upper-cased field name and saved and restored around every model
 * reset.
 */
#include "DataGrid.h"

#include "GridFindFrm.h"
#include "GridFooter.h"
#include "GridTitleHeader.h"
#include "WaitCursor.h"

#include "data/DMPas.h"
#include "data/Guard.h"
#include "data/Messages.h"
#include "data/SqlText.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;
using Schema::ColumnType;

namespace {

// Field names are compared without regard to case, so hash keys are upper-cased to match. For
// example, "ReaderID" and "READERID" give the same key.
QString key(const QString &fieldName)
{
    return fieldName.toUpper();
}

} // namespace

TDataGrid::TDataGrid(QWidget *parent) : QTableView(parent)
{
    setUp();
}

TDataGrid::TDataGrid(TDataSet *dataSet, QWidget *parent) : QTableView(parent)
{
    setUp();
    SetDataSet(dataSet);
}

TDataGrid::~TDataGrid() = default;

void TDataGrid::setUp()
{
    setObjectName(u"DBGridEh1"_s);
    m_header = new TGridTitleHeader(this);
    setHorizontalHeader(m_header);
    // Cells are never edited in place; changes go through the dataset.
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(ExtendedSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    // Tab moves the focus out of the grid instead of from cell to cell.
    setTabKeyNavigation(false);

    // Rows of one height: the row header then needs no measuring, whatever
    // the number of rows, and fitting a column reads only the rows in view.
    QHeaderView *rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setMinimumSectionSize(fontMetrics().height() + 2);
    rows->setFixedWidth(18);
    rows->setResizeContentsPrecision(0);
    m_header->setResizeContentsPrecision(0);

    // Title clicks and Enter in the filter row run under RunGuarded, so a failing reopen is
    // reported instead of escaping from a signal.
    connect(m_header, &TGridTitleHeader::TitleClicked, this,
            [this](int column, Qt::KeyboardModifiers mods) {
                RunGuarded([&] { ClickTitle(column, mods); });
            });
    connect(m_header, &TGridTitleHeader::FilterEntered, this,
            [this] { RunGuarded([&] { ApplyFilterRow(); }); });
    connect(m_header, &TGridTitleHeader::FilterPaused, this, [this] {
        // Never under a confirmation or an editor of this window: the rows
        // must not change beneath them (a delete would hit another row, an
        // edit would be dropped). The text is taken once they are gone.
        QWidget *modal = QApplication::activeModalWidget();
        const bool busy = (modal && modal != window())
                          || (m_dataSet && m_dataSet->State() != TDataSetState::Browse
                              && m_dataSet->State() != TDataSetState::Inactive);
        // While the window is busy, the pause is deferred through PauseAgain. Otherwise the texts
        // are taken without messages, so a bad text only marks its editor.
        if (busy)
            m_header->PauseAgain();
        else
            RunGuarded([&] { takeFilterRow(false); });
    });
    // A row picked on its row header is selected, as one picked with Ctrl
    // (the view has already selected it when this runs).
    connect(rows, &QHeaderView::sectionPressed, this, [this] {
        // Marks a row picked on the row header as a real selection even when it is the only
        // selected row.
        m_explicitSelection = true;
        emit SelectionChanged();
    });
    // Plain clicks on a check-box column toggle that cell.
    connect(this, &QAbstractItemView::clicked, this, &TDataGrid::cellClicked);
    // Horizontal scrolling moves the filter editors and the footer along with the columns.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->PlaceEditors();
        if (m_footer)
            m_footer->update();
    });
}

void TDataGrid::SetDataSet(TDataSet *dataSet)
{
    // Cuts every connection from the old dataset, so its signals no longer reach this grid.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    // The view does not delete the old selection model when the model changes. It is deleted here,
    // after setModel has installed a new one.
    QItemSelectionModel *oldSelection = selectionModel();
    delete m_model;
    m_model = nullptr;
    m_dataSet = dataSet;
    m_state = {};
    // Base SQL and applied SQL both start as the dataset's SQL, so dataSetOpened treats an open on
    // that SQL as the grid's own.
    m_baseSql = m_appliedSql = dataSet ? dataSet->SQL() : QString();
    if (!dataSet) {
        setModel(nullptr);
        delete oldSelection;
        return;
    }
    m_model = new TDataGridModel(dataSet, this);
    // The layout is saved before each model reset and restored after it, so a reopen keeps widths,
    // hidden columns and typed filter texts.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TDataGrid::saveColumnLayout);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDataGrid::restoreColumnLayout);
    setModel(m_model);
    delete oldSelection;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewMovedTo(current.row()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDataGrid::SelectionChanged);
    connect(dataSet, &TDataSet::Opened, this, &TDataGrid::dataSetOpened);
    connect(dataSet, &TDataSet::CurrentChanged, this, &TDataGrid::dataSetMovedTo);
    for (auto signal : {&TDataSet::RowInserted, &TDataSet::RowRemoved, &TDataSet::RowChanged})
        connect(dataSet, signal, this, &TDataGrid::scheduleFooter);
    connect(dataSet, &TDataSet::RowsChanged, this, &TDataGrid::scheduleFooter);
    connect(dataSet, &TDataSet::StateChanged, this, &TDataGrid::SelectionChanged);
    restoreColumnLayout();
    // For a dataset that is already open, the open and move handlers are called here, since their
    // signals fired before the connections existed.
    if (dataSet->Active()) {
        dataSetOpened();
        dataSetMovedTo(dataSet->RecNo());
    }
}

TField *TDataGrid::FieldAt(int column) const
{
    return m_model ? m_model->FieldAt(column) : nullptr;
}

int TDataGrid::ColumnOf(const QString &fieldName) const
{
    if (!m_model)
        return -1;
    // Every column within the model's count is expected to have a field.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (FieldAt(c)->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TDataGrid::SetFieldText(const QString &fieldName, TDataGridModel::TFieldText text)
{
    if (m_model)
        m_model->SetFieldText(fieldName, std::move(text));
}

// --- check-box columns ---------------------------------------------------------------

void TDataGrid::SetCheckColumns(const QStringList &fieldNames)
{
    m_checkFields = fieldNames;
}

bool TDataGrid::IsCheckColumn(int column) const
{
    const TField *field = FieldAt(column);
    return field && field->DataType() == ColumnType::Boolean
           && m_checkFields.contains(field->FieldName(), Qt::CaseInsensitive);
}

bool TDataGrid::ToggleCheckCell(const QModelIndex &index)
{
    TField *field = index.isValid() ? FieldAt(index.column()) : nullptr;
    // Toggles only an editable boolean column named in SetCheckColumns, on an existing row of an
    // open dataset.
    if (!field || !IsCheckColumn(index.column()) || field->ReadOnly() || !m_dataSet
        || !m_dataSet->Active() || index.row() >= m_model->rowCount())
        return false;
    // Moves to the clicked row, edits, flips the value and posts. If any step fails, Cancel
    // returns the dataset to Browse and the error is rethrown to the caller.
    if (m_dataSet->RecNo() != index.row())
        m_dataSet->MoveTo(index.row());
    m_dataSet->Edit();
    try {
        field->SetValue(!field->AsBoolean());
        m_dataSet->Post();
    } catch (...) {
        m_dataSet->Cancel();
        throw;
    }
    return true;
}

// m_pressModifiers was recorded in mousePressEvent, since clicked arrives on release.
void TDataGrid::cellClicked(const QModelIndex &index)
{
    // Ctrl and Shift pick rows; only a plain click ticks.
    if (!(m_pressModifiers & (Qt::ControlModifier | Qt::ShiftModifier)) && IsCheckColumn(index.column()))
        RunGuarded([&] { ToggleCheckCell(index); });
}

// --- opening -------------------------------------------------------------------

QString TDataGrid::filterMarker() const
{
    // Uses a marker set on the grid if there is one, then the marker held by DM1 when it exists,
    // then the literal default.
    if (!m_marker.isEmpty())
        return m_marker;
    return DM1 ? DM1->GridFilterMarker : u"/*FILTER*/"_s;
}

// Builds one condition per column; this does not check the texts, so error messages are ignored
// here. A join of "1=1" means no column filters, and it becomes an empty string so that case
// compares equal to having no filter.
QString TDataGrid::conditionOf(const QHash<QString, QString> &texts) const
{
    QStringList parts;
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        const QString text = texts.value(key(FieldAt(c)->FieldName()));
        QString error;
        parts.append(FilterRowCondition(*FieldAt(c), text, &error));
    }
    const QString joined = JoinFilterRow(parts);
    return joined == u"1=1"_s ? QString() : joined;
}

QString TDataGrid::FilterCondition() const
{
    return conditionOf(m_state.filterTexts);
}

// Depends only on the given state and m_baseSql, so a wanted state can be turned into SQL without
// applying it.
TListQuery TDataGrid::queryOf(const TState &state) const
{
    TListQuery query;
    query.SetBaseSql(m_baseSql);
    query.SetMarker(filterMarker());
    // Filter-row texts only count where the SQL has the line they rewrite.
    if (SqlText::FindMarkerLine(m_baseSql, filterMarker()).found())
        query.SetFilterRow(conditionOf(state.filterTexts));
    for (const auto &[name, condition] : state.conditions)
        query.SetCondition(name, condition);
    query.SetSort(state.sort);
    return query;
}

void TDataGrid::SetCondition(const QString &name, const QString &condition)
{
    // Works on a copy, so m_state changes only when the reopen succeeds or is deferred. An empty
    // condition removes the name, a known name is replaced in place, and a new one is appended.
    TState wanted = m_state;
    auto &list = wanted.conditions;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const auto &c) { return c.first == name; });
    if (condition.trimmed().isEmpty()) {
        if (it != list.end())
            list.erase(it);
    } else if (it != list.end()) {
        it->second = condition;
    } else {
        list.append({name, condition});
    }
    reopenOrWait(wanted);
}

void TDataGrid::reopenOrWait(const TState &wanted)
{
    // Before the window opens its list there is nothing to reopen (the
    // dataset's own SQL is no list yet): the state waits for OpenSql, so a
    // window opens its list once.
    if (m_baseSql.isEmpty() || !m_dataSet || !m_dataSet->Active()) {
        m_state = wanted;
        return;
    }
    // With an open list, the wanted state applies at once.
    reopenWith(wanted);
}

QString TDataGrid::Condition(const QString &name) const
{
    for (const auto &[n, c] : m_state.conditions)
        if (n == name)
            return c;
    return {};
}

// Keeps the previous state, SQL and open state. If the open fails, they are restored and the
// dataset is reopened only if it was open. A second failure is swallowed, so the first error is
// the one that propagates.
void TDataGrid::reopenWith(const TState &state)
{
    if (!m_dataSet)
        return;
    const TState previous = m_state;
    const QString previousSql = m_dataSet->SQL();
    const bool wasOpen = m_dataSet->Active();
    TWaitCursor wait;
    // m_reopening tells dataSetOpened that this open comes from the grid.
    m_reopening = true;
    try {
        m_state = state;
        m_appliedSql = queryOf(state).Statement();
        m_dataSet->SetSQL(m_appliedSql);
        m_dataSet->Open();
    } catch (...) {
        // Back to the list as it was; the caller reports the error.
        m_state = previous;
        m_appliedSql = previousSql;
        try {
            m_dataSet->SetSQL(previousSql);
            if (wasOpen)
                m_dataSet->Open();
        } catch (...) {
        }
        m_reopening = false;
        showSortMarkers();
        throw;
    }
    m_reopening = false;
    showSortMarkers();
    RefreshFooter();
}

void TDataGrid::OpenSql(const QString &sql)
{
    const QString previousBase = m_baseSql;
    m_baseSql = sql;
    try {
        // If opening fails, the base SQL goes back as well, while reopenWith has already restored
        // the state.
        reopenWith(m_state);
    } catch (...) {
        m_baseSql = previousBase;
        throw;
    }
}

void TDataGrid::dataSetOpened()
{
    // Filter editors are usable only when the SQL has the marker line, and never on blob columns.
    const bool found = SqlText::FindMarkerLine(m_dataSet->SQL(), filterMarker()).found();
    m_canFilter = found;
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        if (QLineEdit *editor = m_header->FilterEditor(c)) {
            editor->setEnabled(found && FieldAt(c)->DataType() != ColumnType::Blob);
            editor->setMaxLength(SearchTextLimit(*FieldAt(c)));
            editor->setToolTip(found ? QString() : u"此列表不能按列筛选。"_s);
        }
    }
    // An open by the grid, or on the SQL it last applied, keeps the grid's state. Any other SQL
    // means the window opened the dataset itself.
    if (m_reopening || m_dataSet->SQL() == m_appliedSql) {
        if (!m_reopening)
            RefreshFooter();
        return;
    }
    // The window opened the dataset on SQL of its own: start afresh.
    m_baseSql = m_appliedSql = m_dataSet->SQL();
    m_state = {};
    m_typed.clear();
    for (int c = 0; m_model && c < m_model->columnCount(); ++c)
        m_header->SetFilterText(c, {});
    showSortMarkers();
    RefreshFooter();
}

// --- the filter row ----------------------------------------------------------------

void TDataGrid::SetFilterRowVisible(bool visible)
{
    m_header->SetFilterRowVisible(visible);
    // Geometries are updated to make room for the filter row or reclaim it.
    updateGeometries();
}

bool TDataGrid::FilterRowVisible() const
{
    return m_header->FilterRowVisible();
}

void TDataGrid::SetFilterText(const QString &fieldName, const QString &text)
{
    const int c = ColumnOf(fieldName);
    if (c >= 0)
        m_header->SetFilterText(c, text);
}

QString TDataGrid::FilterText(const QString &fieldName) const
{
    const int c = ColumnOf(fieldName);
    return c >= 0 ? m_header->FilterText(c) : QString();
}

bool TDataGrid::takeFilterRow(bool withMessages)
{
    // Every column's text is checked and its editor marked. The first error ends the pass with
    // false; with messages it is shown and that editor takes the focus. Nothing reopens when the
    // resulting condition equals the one already applied.
    if (!m_dataSet || !m_canFilter)
        return false;
    TState wanted = m_state;
    wanted.filterTexts.clear();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString text = m_header->FilterText(c);
        QString error;
        FilterRowCondition(*FieldAt(c), text, &error);
        m_header->MarkFilterError(c, error);
        if (!error.isEmpty()) {
            if (withMessages) {
                ShowInfo(error);
                if (QLineEdit *editor = m_header->FilterEditor(c))
                    editor->setFocus();
            }
            return false;
        }
        // Empty texts are not stored, so they add no condition.
        if (!text.trimmed().isEmpty())
            wanted.filterTexts.insert(key(FieldAt(c)->FieldName()), text);
    }
    if (conditionOf(wanted.filterTexts) != FilterCondition())
        reopenWith(wanted);
    return true;
}

bool TDataGrid::ApplyFilterRow()
{
    return takeFilterRow(true);
}

void TDataGrid::ClearFilterRow()
{
    for (int c = 0; m_model && c < m_model->columnCount(); ++c)
        m_header->SetFilterText(c, {});
    // Reopens only if a filter was applied; otherwise clearing the editors is enough.
    if (!m_state.filterTexts.isEmpty()) {
        TState wanted = m_state;
        wanted.filterTexts.clear();
        reopenWith(wanted);
    }
}

// --- sorting ---------------------------------------------------------------------

void TDataGrid::SetSortColumns(const QList<TGridSortColumn> &sort)
{
    // An unchanged sort does nothing.
    if (!m_dataSet || sort == m_state.sort)
        return;
    TState wanted = m_state;
    wanted.sort = sort;
    reopenOrWait(wanted);
}

void TDataGrid::ClickTitle(int column, Qt::KeyboardModifiers modifiers)
{
    const TField *field = FieldAt(column);
    if (!m_titleSort || !field || !m_dataSet || !m_dataSet->Active())
        return;
    // Example: the list is sorted by A. A plain click on A flips it to descending, and a plain
    // click on B replaces the sort with B ascending. Ctrl+click on C appends C ascending, a second
    // Ctrl+click makes it descending, and a third removes it.
    QList<TGridSortColumn> sort = m_state.sort;
    const auto it = std::find_if(sort.begin(), sort.end(), [&](const TGridSortColumn &s) {
        return s.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0;
    });
    if (modifiers & Qt::ControlModifier) {
        if (it == sort.end())
            sort.append({field->FieldName(), false});
        else if (!it->Descending)
            it->Descending = true;
        else
            sort.erase(it);
    } else if (sort.size() == 1 && it != sort.end()) {
        it->Descending = !it->Descending;
    } else {
        sort = {{field->FieldName(), false}};
    }
    SetSortColumns(sort);
}

void TDataGrid::SetTitleSortEnabled(bool enabled)
{
    m_titleSort = enabled;
    // Turning title sorting off also drops the current sort.
    if (!enabled)
        SetSortColumns({});
}

void TDataGrid::showSortMarkers()
{
    QList<TGridTitleHeader::TSortMarker> markers;
    // Sort fields that are not among the grid's columns get no marker.
    for (const TGridSortColumn &s : m_state.sort) {
        const int c = ColumnOf(s.FieldName);
        if (c >= 0)
            markers.append({c, s.Descending});
    }
    m_header->SetSortMarkers(markers);
}

// --- the footer ---------------------------------------------------------------------

void TDataGrid::SetFooterSum(const QString &fieldName)
{
    // A name already listed, in any case, is not added again.
    if (!m_sumFields.contains(fieldName, Qt::CaseInsensitive))
        m_sumFields.append(fieldName);
    RefreshFooter();
}

void TDataGrid::SetFooterText(const QString &fieldName, const QString &text)
{
    m_footerTexts.insert(key(fieldName), text);
    RefreshFooter();
}

void TDataGrid::ClearFooter()
{
    m_sumFields.clear();
    m_footerTexts.clear();
    m_sums.clear();
    RefreshFooter();
}

bool TDataGrid::FooterVisible() const
{
    return m_footer && !m_footer->isHidden();
}

QString TDataGrid::FooterText(int column) const
{
    const TField *field = FieldAt(column);
    if (!field)
        return {};
    const QString k = key(field->FieldName());
    // A sum wins over a fixed text set for the same column.
    return m_sums.contains(k) ? m_sums.value(k) : m_footerTexts.value(k);
}

void TDataGrid::scheduleFooter()
{
    // Row signals raised in one pass collapse into a single refresh on the next turn of the event
    // loop. Nothing is scheduled without sum fields, and the refresh is skipped while a row is
    // being edited.
    if (m_sumFields.isEmpty() || m_footerScheduled)
        return;
    m_footerScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_footerScheduled = false;
        if (m_dataSet && m_dataSet->State() == TDataSetState::Browse)
            RefreshFooter();
    });
}

void TDataGrid::RefreshFooter()
{
    const bool wanted = !m_sumFields.isEmpty() || !m_footerTexts.isEmpty();
    // The footer is created when first needed and hidden whenever there are neither sums nor
    // texts.
    if (wanted && !m_footer) {
        m_footer = new TGridFooter(this, [this](int column) {
            const TField *field = FieldAt(column);
            const bool sum = field && m_sums.contains(key(field->FieldName()));
            return TGridFooter::TCell{FooterText(column), sum ? Qt::AlignRight : Qt::AlignLeft};
        });
    }
    if (m_footer)
        m_footer->setVisible(wanted);
    m_sums.clear();
    if (m_dataSet)
        m_dataSet->SetFooterSums(m_sumFields);  // the next count brings them along
    if (!m_sumFields.isEmpty() && m_dataSet && m_dataSet->Active()) {
        QStringList names;
        QList<ColumnType> types;
        // Only Integer, SmallInt and Money fields are summed. Other types and unknown names get no
        // sum.
        for (const QString &name : std::as_const(m_sumFields)) {
            const TField *f = m_dataSet->FindField(name);
            const bool number = f && (f->DataType() == ColumnType::Integer
                                      || f->DataType() == ColumnType::SmallInt
                                      || f->DataType() == ColumnType::Money);
            if (number) {
                names.append(f->FieldName());
                types.append(f->DataType());
            }
        }
        try {
            // Asked of the database for a large list: no row is read for it.
            const QVariantList sums = m_dataSet->SumsOf(names);
            for (int i = 0; i < names.size(); ++i)
                m_sums.insert(key(names[i]), FooterSumText(types[i], sums.value(i)));
        } catch (const std::exception &) {
            // The list itself reports a failing SQL; the footer stays empty.
        }
    }
    // A sum wider than its column would be cut: the column widens for it.
    if (FooterVisible()) {
        // Example: a text 60 pixels wide needs 60 + 8 + 1 = 69 with grid lines, so a column
        // narrower than 69 is widened to 69.
        const int padding = 8 + (showGrid() ? 1 : 0);
        for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
            const QString text = FooterText(c);
            const int room = m_footer->fontMetrics().horizontalAdvance(text) + padding;
            if (!text.isEmpty() && !isColumnHidden(c) && columnWidth(c) < room)
                setColumnWidth(c, room);
        }
    }
    updateGeometries();
    if (m_footer)
        m_footer->update();
}

void TDataGrid::placeFooter()
{
    if (!FooterVisible())
        return;
    // The footer lies over the bottom of the viewport and spans from the row header's left edge.
    const int h = m_footer->RowHeight();
    const QRect vp = viewport()->geometry();
    const int left = verticalHeader()->isHidden() ? vp.left() : verticalHeader()->geometry().left();
    m_footer->setGeometry(left, vp.bottom() + 1 - h, vp.right() + 1 - left, h);
    m_footer->raise();
    // The footer covers the bottom of the rows: make room to scroll the last
    // rows above it.
    QScrollBar *bar = verticalScrollBar();
    // Example: rows total 1000 pixels, the footer is 24 and the viewport 400. The range ends at
    // 624 instead of 600, so the last row can scroll above the footer.
    bar->setRange(0, std::max(0, verticalHeader()->length() + h - vp.height()));
}

void TDataGrid::updateGeometries()
{
    // The base layout runs first, because placeFooter reads the viewport geometry it sets.
    QTableView::updateGeometries();
    placeFooter();
    m_header->PlaceEditors();
}

void TDataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    if (!FooterVisible() || !index.isValid())
        return;
    // Example: a row ending at 390 in a 400-pixel viewport with a 24-pixel footer is hidden by 390
    // - 376 = 14, so the grid scrolls 14 further.
    const int hiddenBy = visualRect(index).bottom() - (viewport()->height() - m_footer->height());
    if (hiddenBy > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + hiddenBy);
}

// --- selection -------------------------------------------------------------------------

QItemSelectionModel::SelectionFlags TDataGrid::selectionCommand(const QModelIndex &index,
                                                                const QEvent *event) const
{
    // Without an event, the current keyboard state decides.
    Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    bool decides = true;
    if (event) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
            modifiers = static_cast<const QInputEvent *>(event)->modifiers();
            break;
        default:
            decides = false;  // a drag extends what its press began
        }
    }
    // A press, release or key decides whether the selection is explicit: only with Ctrl or Shift
    // held.
    if (decides)
        m_explicitSelection = modifiers & (Qt::ControlModifier | Qt::ShiftModifier);
    return QTableView::selectionCommand(index, event);
}

QList<QPair<int, int>> TDataGrid::selectedRanges() const
{
    QList<QPair<int, int>> ranges;
    if (!selectionModel())
        return ranges;
    // Rows are read from each range's top and bottom. The ranges are then sorted and merged when
    // they overlap or touch: (0,2), (3,5), (8,9) becomes (0,5), (8,9).
    for (const QItemSelectionRange &r : selectionModel()->selection())
        ranges.append({r.top(), r.bottom()});
    std::sort(ranges.begin(), ranges.end());
    QList<QPair<int, int>> merged;
    for (const auto &r : ranges) {
        if (!merged.isEmpty() && r.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged.append(r);
    }
    return merged;
}

int TDataGrid::SelectedRowCount() const
{
    int n = 0;
    for (const auto &r : selectedRanges())
        n += r.second - r.first + 1;
    return n;
}

bool TDataGrid::AllRowsSelected() const
{
    if (!m_model || m_model->rowCount() == 0)
        return false;
    const QList<QPair<int, int>> ranges = selectedRanges();
    return ranges.size() == 1 && ranges[0].first == 0 && ranges[0].second == m_model->rowCount() - 1;
}

bool TDataGrid::HasRowSelection() const
{
    const int n = SelectedRowCount();
    // A single selected row counts only when picked explicitly; the current-row highlight alone is
    // no selection.
    return n > 1 || (n == 1 && m_explicitSelection);
}

QList<int> TDataGrid::SelectedRows() const
{
    QList<int> rows;
    if (!HasRowSelection())
        return rows;
    for (const auto &r : selectedRanges())
        for (int row = r.first; row <= r.second; ++row)
            rows.append(row);
    return rows;
}

QList<TDataSet::TBookmark> TDataGrid::SelectedBookmarks()
{
    QList<TDataSet::TBookmark> marks;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty() || !m_dataSet || !m_dataSet->Active())
        return marks;
    const int current = m_dataSet->RecNo();
    // m_walking keeps dataSetMovedTo from moving the view while the dataset visits each selected
    // row to take its bookmark.
    m_walking = true;
    try {
        for (int row : rows) {
            m_dataSet->MoveTo(row);
            marks.append(m_dataSet->Bookmark());
        }
        // Returns the dataset to the row it was on.
        m_dataSet->MoveTo(current);
    } catch (...) {
        m_walking = false;
        throw;
    }
    m_walking = false;
    return marks;
}

void TDataGrid::SelectRows(const QList<int> &rows)
{
    if (!m_model)
        return;
    QItemSelection selection;
    const int last = m_model->columnCount() - 1;
    // Rows outside the model are skipped. Each row is selected across all its columns and marked
    // as an explicit selection.
    for (int row : rows)
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, std::max(0, last)));
    m_explicitSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TDataGrid::ClearRowSelection()
{
    m_explicitSelection = false;
    if (selectionModel())
        selectionModel()->clearSelection();
}

// --- following the dataset -------------------------------------------------------------

void TDataGrid::viewMovedTo(int row)
{
    if (m_syncing || !m_dataSet || !m_dataSet->Active() || row < 0)
        return;
    // The view moves the dataset only while it browses. A failing move is reported by RunGuarded.
    if (m_dataSet->State() != TDataSetState::Browse || row == m_dataSet->RecNo())
        return;
    m_syncing = true;
    RunGuarded([&] { m_dataSet->MoveTo(row); });
    m_syncing = false;
    emit SelectionChanged();
}

void TDataGrid::dataSetMovedTo(int row)
{
    if (m_syncing || m_walking || !m_model || row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the current column, moving right past hidden columns. If all the remaining columns are
    // hidden, it stops at the last one.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    const QModelIndex at = m_model->index(row, column);
    // When the row belongs to an explicit selection, only the current index moves. Otherwise the
    // selection collapses to that row and is no longer explicit.
    const bool keep = HasRowSelection() && selectionModel()->isRowSelected(row, {});
    m_syncing = true;
    selectionModel()->setCurrentIndex(
        at, keep ? QItemSelectionModel::NoUpdate
                 : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!keep)
        m_explicitSelection = false;
    scrollTo(at);
    m_syncing = false;
    emit SelectionChanged();
}

// --- columns ----------------------------------------------------------------------------

QList<int> TDataGrid::VisualColumns() const
{
    QList<int> columns;
    // Returns logical column indexes, listed in the order the header shows them.
    for (int visual = 0; visual < m_header->count(); ++visual)
        columns.append(m_header->logicalIndex(visual));
    return columns;
}

QString TDataGrid::ColumnCaption(int column) const
{
    return m_model ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
}

bool TDataGrid::ColumnVisible(int column) const
{
    return !isColumnHidden(column);
}

void TDataGrid::SetColumnVisible(int column, bool visible)
{
    const TField *field = FieldAt(column);
    if (!field)
        return;
    // Hidden columns are kept by field name, so they stay hidden across model resets. A column
    // shown with width 0 gets a fitted width.
    if (visible)
        m_hidden.remove(key(field->FieldName()));
    else
        m_hidden.insert(key(field->FieldName()));
    setColumnHidden(column, !visible);
    if (visible && columnWidth(column) == 0)
        setColumnWidth(column, FittedColumnWidth(column));
    if (m_footer)
        m_footer->update();
}

int TDataGrid::sampleRowCount() const
{
    if (!m_model || !m_dataSet || !m_dataSet->Active())
        return 0;
    // The first page of a list is in memory once it is open: the sample
    // reads nothing more, however long the list.
    return std::min(m_model->rowCount(), WidthSampleRows);
}

int TDataGrid::LongTextWidth() const
{
    // About fourteen Chinese characters.
    return fontMetrics().horizontalAdvance(QString(14, u'中')) + 12;
}

int TDataGrid::MaxColumnWidth() const
{
    return 2 * LongTextWidth();
}

int TDataGrid::FittedColumnWidth(int column) const
{
    const TField *field = FieldAt(column);
    if (!field)
        return horizontalHeader()->defaultSectionSize();
    // Long text (Memo, or String of size 50 or more) is capped at LongTextWidth, other types at
    // twice that. The width is the title's, widened to fit each sampled cell plus the grid line
    // and 4.
    const bool longText = field->DataType() == ColumnType::Memo
                          || (field->DataType() == ColumnType::String && field->Size() >= 50);
    const int most = longText ? LongTextWidth() : MaxColumnWidth();
    const QFontMetrics fm = fontMetrics();
    const int gridLine = showGrid() ? 1 : 0;
    int width = m_header->isHidden() ? 0 : m_header->TitleWidth(column);
    const int rows = sampleRowCount();
    for (int row = 0; row < rows; ++row)
        width = std::max(width, sizeHintForIndex(m_model->index(row, column)).width() + gridLine + 4);
    if (rows == 0) {
        // No rows yet: room for a usual value of the column's kind.
        int chars = 0;
        switch (field->DataType()) {
        case ColumnType::Date: chars = 10; break;
        case ColumnType::Money: chars = 8; break;
        case ColumnType::String: chars = std::min(field->Size(), 8); break;
        default: break;
        }
        width = std::max(width, fm.horizontalAdvance(QString(chars, u'0')) + 12);
    }
    // The lower bound is four average characters, but never more than the cap, so clamp always has
    // ordered bounds.
    return std::clamp(width, std::min(fm.averageCharWidth() * 4, most), most);
}

void TDataGrid::saveColumnLayout()
{
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        const QString k = key(FieldAt(c)->FieldName());
        // A width other than the one fitted to the title alone was set by
        // the user (or by the grid's width): it stays.
        if (!isColumnHidden(c) && (m_widths.contains(k) || m_provisional.value(k, -1) != columnWidth(c)))
            m_widths.insert(k, columnWidth(c));
        // Typed filter texts are kept too, so they reappear after the reset.
        if (m_header->FilterEditor(c))
            m_typed.insert(k, m_header->FilterText(c));
    }
}

void TDataGrid::restoreColumnLayout()
{
    const bool sampled = sampleRowCount() > 0;
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        const TField *field = FieldAt(c);
        const QString k = key(field->FieldName());
        // A saved width wins. Otherwise a width fitted from sampled rows becomes permanent, while
        // one fitted from titles alone stays provisional and is refitted after the next reset.
        int width = m_widths.value(k, -1);
        if (width < 0) {
            width = FittedColumnWidth(c);
            if (sampled) {
                m_widths.insert(k, width);
                m_provisional.remove(k);
            } else {
                m_provisional.insert(k, width);
            }
        }
        setColumnWidth(c, width);
        setColumnHidden(c, m_hidden.contains(k));
        m_header->SetFilterText(c, m_typed.value(k));
    }
    showSortMarkers();
}

bool TDataGrid::CellTextCutOff(const QModelIndex &index) const
{
    if (!index.isValid() || !m_model)
        return false;
    const QString text = m_model->data(index, Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    // The room the item delegate gives a text inside its cell.
    const int margin = (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) * 2;
    const int room = columnWidth(index.column()) - (showGrid() ? 1 : 0);
    return fontMetrics().horizontalAdvance(text) + margin > room;
}

// --- keys, mouse, tooltips ------------------------------------------------------------------

void TDataGrid::ActivateCurrentRow()
{
    // The modify action runs only when it is enabled and visible; RowActivated is emitted in every
    // case.
    if (m_modifyAction && m_modifyAction->isEnabled() && m_modifyAction->isVisible())
        m_modifyAction->trigger();
    emit RowActivated();
}

void TDataGrid::keyPressEvent(QKeyEvent *event)
{
    // Plain Enter activates the current row. The key is accepted even with no current row, so the
    // base view never handles it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid())
            ActivateCurrentRow();
        event->accept();
        return;
    }
    // Plain Space on a check-box column toggles that cell.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
        && IsCheckColumn(currentIndex().column())) {
        RunGuarded([this] { ToggleCheckCell(currentIndex()); });
        event->accept();
        return;
    }
    // The find-text dialog, unless the window gave Ctrl+F an action of its own.
    if (event->matches(QKeySequence::Find)) {
        ShowGridFindDialog(this);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDataGrid::mousePressEvent(QMouseEvent *event)
{
    // Modifiers are recorded for cellClicked, which runs after the release.
    m_pressModifiers = event->modifiers();
    QTableView::mousePressEvent(event);
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    // Only a double-click on a cell activates, not one on empty space.
    if (indexAt(event->position().toPoint()).isValid())
        ActivateCurrentRow();
}

bool TDataGrid::viewportEvent(QEvent *event)
{
    // Only tooltips are handled here; other viewport events go to the base view.
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    // A tooltip shows the full text only for a cell whose text is cut off; otherwise any tooltip
    // is hidden. The event is consumed in both cases.
    if (CellTextCutOff(index)) {
        QToolTip::showText(help->globalPos(), m_model->data(index, Qt::DisplayRole).toString(),
                           viewport(), visualRect(index));
    } else {
        QToolTip::hideText();
    }
    return true;
}
