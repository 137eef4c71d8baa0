#include "GridFindFrm.h"

#include "Actions.h"
#include "DataGrid.h"

#include "data/DbError.h"
#include "data/Dialect.h"
#include "data/DurEzeConn.h"
#include "data/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Whether a cell that shows a number, an amount or a date (digits, a point,
// a sign, the dashes of a date) could show the text.
bool couldBeNumberText(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
    });
}

// LIKE folds ASCII letters only: a text with another letter that has a
// case would miss the rows that show it in the other case.
bool foldsAsAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 128 || (c.toLower() == c && c.toUpper() == c);
    });
}

// Candidates the database gives that the cells then turn down (a match in
// another letter case) before the search reads on row by row.
constexpr int MaxCandidates = 16;

} // namespace

TGridFindForm::TGridFindForm(TDataGrid *grid) : QDialog(grid->window()), m_grid(grid)
{
    setObjectName(u"GridFindForm"_s);
    setWindowTitle(u"查找文本"_s);
    setModal(false);

    EditFindText = new QLineEdit(this);
    EditFindText->setObjectName(u"EditFindText"_s);
    EditFindText->setMinimumWidth(260);
    CboFindField = new QComboBox(this);
    CboFindField->setObjectName(u"CboFindField"_s);
    CboMatch = new QComboBox(this);
    CboMatch->setObjectName(u"CboMatch"_s);
    CboMatch->addItems({u"单元格的任意部分"_s, u"整个单元格"_s, u"单元格的开头"_s});
    ChkCaseSensitive = new QCheckBox(u"区分大小写(&C)"_s, this);
    ChkCaseSensitive->setObjectName(u"ChkCaseSensitive"_s);
    RadDown = new QRadioButton(u"向下(&D)"_s, this);
    RadDown->setObjectName(u"RadDown"_s);
    RadDown->setChecked(true);
    RadUp = new QRadioButton(u"向上(&U)"_s, this);
    RadUp->setObjectName(u"RadUp"_s);
    BtnFindNext = new QPushButton(u"查找下一个(&F)"_s, this);
    BtnFindNext->setObjectName(u"BtnFindNext"_s);
    BtnFindNext->setDefault(true);
    BtnClose = new QPushButton(u"关闭"_s, this);
    BtnClose->setObjectName(u"BtnClose"_s);
    LblProgress = new QLabel(this);
    LblProgress->setObjectName(u"LblProgress"_s);

    auto *grid_ = new QGridLayout(this);
    const auto addRow = [&](int row, const QString &caption, QWidget *input) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        grid_->addWidget(label, row, 0);
        grid_->addWidget(input, row, 1);
    };
    addRow(0, u"查找内容(&N)："_s, EditFindText);
    addRow(1, u"查找范围(&L)："_s, CboFindField);
    addRow(2, u"匹配(&H)："_s, CboMatch);
    auto *direction = new QGroupBox(u"方向"_s, this);
    auto *dirLayout = new QHBoxLayout(direction);
    dirLayout->addWidget(RadDown);
    dirLayout->addWidget(RadUp);
    grid_->addWidget(ChkCaseSensitive, 3, 1);
    grid_->addWidget(direction, 4, 0, 1, 2);
    grid_->addWidget(LblProgress, 5, 0, 1, 3);
    grid_->addWidget(BtnFindNext, 0, 2);
    grid_->addWidget(BtnClose, 1, 2);

    OnClicked(BtnFindNext, [this] { FindNext(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] {
        if (m_searching)
            Stop();
        else
            close();
    });
    fillColumns();
}

void TGridFindForm::fillColumns()
{
    CboFindField->clear();
    CboFindField->addItem(u"全部列"_s, -1);
    if (!m_grid)
        return;
    for (int column : m_grid->VisualColumns())
        if (m_grid->ColumnVisible(column))
            CboFindField->addItem(m_grid->ColumnCaption(column), column);
}

void TGridFindForm::Reset()
{
    EditFindText->clear();
    fillColumns();
    CboFindField->setCurrentIndex(0);
}

TGridFindOptions TGridFindForm::Options() const
{
    TGridFindOptions o;
    o.Text = EditFindText->text();
    o.Match = static_cast<TGridFindMatch>(CboMatch->currentIndex());
    o.CaseSensitive = ChkCaseSensitive->isChecked();
    o.Forward = RadDown->isChecked();
    return o;
}

void TGridFindForm::reject()
{
    Stop();
    QDialog::reject();
}

bool TGridFindForm::searchGoesOn(int row, const QString &sql)
{
    LblProgress->setText(u"正在查找第 %1 行……"_s.arg(row + 1));
    QCoreApplication::processEvents();
    // The list may have been closed, reopened or sorted meanwhile.
    return !m_stop && m_grid && m_grid->DataSet() && m_grid->DataSet()->Active()
           && m_grid->DataSet()->SQL() == sql;
}

// The find as a condition over the list, so the database can point at the
// rows worth reading: for each column one that holds at least every row whose
// cell shows the text (the cells decide in the end); empty when a column's
// cells cannot be told that way (texts of the window's choosing, amounts
// and dates formatted here that the text could be part of).
QString TGridFindForm::databaseCondition(const QList<int> &columns) const
{
    TDataSet *ds = m_grid->DataSet();
    const TGridFindOptions o = Options();
    if (!o.CaseSensitive && !foldsAsAscii(o.Text))
        return {};
    const TDialect &dialect = ds->Connection().Dialect();
    const TLikeMatch match = o.Match == TGridFindMatch::WholeCell    ? TLikeMatch::Whole
                             : o.Match == TGridFindMatch::StartOfCell ? TLikeMatch::StartsWith
                                                                       : TLikeMatch::Contains;
    QStringList any;
    for (int column : columns) {
        const TField *field = m_grid->FieldAt(column);
        const QString expr = ds->ColumnSql(field);
        if (!field || expr.isEmpty() || m_grid->GridModel()->HasFieldText(column))
            return {};
        switch (field->DataType()) {
        case Schema::ColumnType::String:
        case Schema::ColumnType::Memo:
            any.append(dialect.LikeCondition(expr, o.Text, match, false));
            break;
        case Schema::ColumnType::Key:
        case Schema::ColumnType::Integer:
        case Schema::ColumnType::SmallInt:
            if (couldBeNumberText(o.Text))
                any.append(dialect.LikeCondition(u"CAST("_s + expr + u" AS VARCHAR(20))"_s, o.Text, match, false));
            break;
        case Schema::ColumnType::Boolean: {
            QStringList shown;
            if (GridTextMatches(u"是"_s, o))
                shown.append(expr + u" <> 0"_s);
            if (GridTextMatches(u"否"_s, o))
                shown.append(expr + u" = 0"_s);
            any.append(shown);
            break;
        }
        case Schema::ColumnType::Money:
        case Schema::ColumnType::Date:
            // Their texts are formatted here: a text they could show is left to the cells.
            if (couldBeNumberText(o.Text))
                return {};
            break;
        case Schema::ColumnType::Blob:
            break;  // shows nothing
        }
    }
    return any.isEmpty() ? u"1 = 0"_s : any.join(u" OR "_s);
}

// The row the database points at whose cells show the text; -1 when no row
// does; nothing when the rows are to be read, from `*from` on.
std::optional<int> TGridFindForm::searchDatabase(const QList<int> &columns, int *from)
{
    TDataSet *ds = m_grid->DataSet();
    TDataGridModel *model = m_grid->GridModel();
    const TGridFindOptions o = Options();
    QString condition;
    try {
        condition = databaseCondition(columns);
    } catch (const TDbError &) {
        return std::nullopt;  // a text LIKE does not take: the cells are read
    }
    if (condition.isEmpty())
        return std::nullopt;
    for (int tries = 0; tries < MaxCandidates; ++tries) {
        std::optional<int> row;
        try {
            row = ds->FindRowWhere(condition, *from, o.Forward);
        } catch (const TDbError &) {
            return std::nullopt;  // the cells are read as before
        }
        if (!row || *row < 0)
            return row;
        if (std::any_of(columns.cbegin(), columns.cend(),
                        [&](int c) { return GridTextMatches(model->CellText(*row, c), o); }))
            return row;
        *from = *row;
    }
    return std::nullopt;
}

int TGridFindForm::search(const QList<int> &columns, bool *stopped)
{
    TDataSet *ds = m_grid->DataSet();
    TDataGridModel *model = m_grid->GridModel();
    const QString sql = ds->SQL();
    // The buttons say what they do while the search runs, and again after,
    // however it ends.
    struct TRunning {
        TGridFindForm *form;
        explicit TRunning(TGridFindForm *f) : form(f)
        {
            form->m_searching = true;
            form->m_stop = false;
            form->BtnFindNext->setEnabled(false);
            form->BtnClose->setText(u"停止(&S)"_s);
        }
        ~TRunning()
        {
            form->m_searching = false;
            form->BtnFindNext->setEnabled(true);
            form->BtnClose->setText(u"关闭"_s);
            form->LblProgress->clear();
        }
    } running(this);
    int from = ds->RecNo();
    if (const std::optional<int> row = searchDatabase(columns, &from)) {
        if (stopped)
            *stopped = false;
        return *row;
    }
    return FindGridText(
        model->rowCount(), columns, [model](int r, int c) { return model->CellText(r, c); },
        Options(), from, [this, sql](int at) { return searchGoesOn(at, sql); }, stopped);
}

bool TGridFindForm::FindNext()
{
    if (m_searching || !m_grid || !m_grid->DataSet() || !m_grid->DataSet()->Active()
        || EditFindText->text().isEmpty())
        return false;
    QList<int> columns;
    const int chosen = CboFindField->currentData().toInt();
    if (chosen >= 0) {
        columns.append(chosen);
    } else {
        for (int column : m_grid->VisualColumns())
            if (m_grid->ColumnVisible(column))
                columns.append(column);
    }
    bool stopped = false;
    const int row = search(columns, &stopped);
    if (stopped)
        return false;
    if (row < 0) {
        ShowInfo(u"没有找到“%1”。"_s.arg(EditFindText->text()));
        return false;
    }
    m_grid->DataSet()->MoveTo(row);
    return true;
}

TGridFindForm *ShowGridFindDialog(TDataGrid *grid)
{
    if (!grid)
        return nullptr;
    TGridFindForm *form = nullptr;
    for (TGridFindForm *f : grid->window()->findChildren<TGridFindForm *>(Qt::FindDirectChildrenOnly))
        if (f->Grid() == grid)
            form = f;
    if (!form)
        form = new TGridFindForm(grid);
    form->Reset();
    form->show();
    form->raise();
    form->activateWindow();
    form->EditFindText->setFocus();
    return form;
}
