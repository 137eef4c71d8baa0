/*
 * Implements data-aware controls that each mirror one field of a TDataSet. TDBControl::bind
 * connects the dataset's signals to Refresh, which calls the subclass's showValue with m_loading
 * set. The widget's own leave signals (focus out, Enter, activation, click) call Leave, which runs
 * UpdateRecord under RunGuarded. UpdateRecord writes inputValue into the field only when the
 * dataset is in Edit or Insert, the field is writable and differs reports a change. Subclasses
 * supply controlValue and showValue, and override differs and inputValue where a plain text
 * comparison does not fit.
 */
#include "DBControls.h"

#include "data/DataSet.h"
#include "data/FieldRange.h"
#include "data/Guard.h"

#include <QCalendarWidget>
#include <QFile>
#include <QFrame>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSqlQuery>

#include "data/DbError.h"
#include "data/DurEzeConn.h"

using namespace Qt::StringLiterals;

namespace {

// Only Edit and Insert count as editing. A null dataset or any other state means a control's value
// is never written back.
bool editing(const TDataSet *ds)
{
    return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

// The field's text as an edit box shows it.
QString fieldText(const TField *field)
{
    // A null field (a closed dataset, or a dataset without that field) reads as an empty string,
    // so it both shows and compares like an empty value.
    return field ? field->AsString() : QString();
}

} // namespace

// --- TDBControl ---------------------------------------------------------------------------

void TDBControl::bind(QWidget *self, TDataSet *dataSet, const QString &dataField)
{
    // m_dataSet is a QPointer, so after the dataset is destroyed DataSet() and Field() return null
    // instead of a dangling pointer.
    m_widget = self;
    m_dataSet = dataSet;
    m_dataField = dataField;
    // For example, a control bound to field "Name" is named "DBName".
    self->setObjectName(u"DB"_s + dataField);
    if (!dataSet)
        return;
    // Every connection uses the widget as its context, so Qt drops them when the widget is
    // destroyed. This keeps the captured `this` from outliving the control.
    const auto refresh = [this] { Refresh(); };
    for (auto signal : {&TDataSet::Opened, &TDataSet::Closed, &TDataSet::RowsReset})
        QObject::connect(dataSet, signal, self, refresh);
    QObject::connect(dataSet, &TDataSet::StateChanged, self, refresh);
    QObject::connect(dataSet, &TDataSet::CurrentChanged, self, refresh);
    // Only a change to this control's own field, matched by name without regard to case, refreshes
    // it. Other controls keep the text the user is typing.
    QObject::connect(dataSet, &TDataSet::FieldChanged, self, [this](TField *field) {
        if (field && field->FieldName().compare(m_dataField, Qt::CaseInsensitive) == 0)
            Refresh();
    });
}

TDataSet *TDBControl::DataSet() const
{
    return m_dataSet;
}

TField *TDBControl::Field() const
{
    // The field is looked up by name on every call, so it follows the fields of a reopened
    // dataset. It is null while the dataset is closed.
    return m_dataSet && m_dataSet->Active() ? m_dataSet->FindField(m_dataField) : nullptr;
}

void TDBControl::Refresh()
{
    // While m_loading is set, Leave returns at once, so widget signals raised by showing the
    // field's value cannot write that value back.
    m_loading = true;
    showValue(Field());
    m_loading = false;
}

bool TDBControl::differs(const TField *field) const
{
    // By default the control's value and the field are compared as text (AsString). Controls whose
    // shown value is not the field's text override this.
    return controlValue().toString() != fieldText(field);
}

void TDBControl::UpdateRecord()
{
    TField *field = Field();
    // The checks run in this order: the field exists, the dataset is editing, the field is
    // writable, the value changed. An untouched control therefore never calls SetValue.
    if (!field || !editing(m_dataSet) || field->ReadOnly() || !differs(field))
        return;
    // If the field refuses the value, the focus returns to the widget and its text is selected
    // before the exception is rethrown. The message raised by the caller then leaves the user at
    // the bad input.
    try {
        field->SetValue(inputValue(field));
    } catch (...) {
        if (m_widget)
            m_widget->setFocus();
        selectInput();
        throw;
    }
}

QVariant TDBControl::inputValue(const TField *) const
{
    // By default the field receives the shown value unchanged.
    return controlValue();
}

bool TDBControl::Leave()
{
    // Nested calls return true without doing anything. This covers two cases: Leave is already
    // reporting (the message box takes the focus and causes another focus-out), or Refresh is
    // filling the control.
    if (m_reporting || m_loading)
        return true;
    m_reporting = true;
    // Whatever RunGuarded returns is passed on to the caller.
    const bool ok = RunGuarded([this] { UpdateRecord(); });
    m_reporting = false;
    return ok;
}

TDBControl *TDBControl::Of(QWidget *widget)
{
    // Walks up from the widget through its parents and stops at the first top-level window. A
    // child inside a bound control therefore finds that control, and the search never leaves the
    // window.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *control = dynamic_cast<TDBControl *>(w))
            return control;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QList<TDBControl *> TDBControl::In(QWidget *parent)
{
    QList<TDBControl *> out;
    // findChildren searches all descendants but not `parent` itself.
    for (QWidget *w : parent->findChildren<QWidget *>())
        if (auto *control = dynamic_cast<TDBControl *>(w))
            out.append(control);
    return out;
}

// --- TDBEdit ------------------------------------------------------------------------------

TDBEdit::TDBEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent) : QLineEdit(parent)
{
    // bind comes before Refresh, so the first display already reads the field.
    bind(this, dataSet, dataField);
    // Enter hands the text over while the focus stays in the box.
    connect(this, &QLineEdit::returnPressed, this, [this] { Leave(); });
    Refresh();
}

void TDBEdit::SetUpperCase(bool upper)
{
    // Removes any earlier upper-casing connection first. Calling this twice therefore does not
    // connect twice, and false simply switches the behavior off.
    disconnect(this, &QLineEdit::textEdited, this, nullptr);
    if (!upper)
        return;
    // textEdited fires only for typing, not for setText, so the setText below does not loop.
    // setText moves the cursor to the end, so the cursor is put back. For example, typing "b" into
    // "AC" after the A gives "AbC" with the cursor at 2, which becomes "ABC" with the cursor still
    // at 2.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const QString capitals = typed.toUpper();
        if (capitals == typed)
            return;
        const int cursor = cursorPosition();
        setText(capitals);
        setCursorPosition(cursor);
    });
}

void TDBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Losing the focus to another window, or to a popup such as the date calendar, writes nothing
    // back. Only moving within the window does.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Leave();
}

// --- TDBNumberEdit ------------------------------------------------------------------------

TDBNumberEdit::TDBNumberEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent)
    : TDBEdit(dataSet, dataField, parent)
{
    setAlignment(Qt::AlignRight);
}

QVariant TDBNumberEdit::inputValue(const TField *field) const
{
    // The text goes through CheckedIntegerInput against the field. If it throws, UpdateRecord
    // selects the text and rethrows.
    return CheckedIntegerInput(*field, text());
}

void TDBEdit::showValue(const TField *field)
{
    // A string field with a declared size limits typing to that size. A size of 0 leaves the
    // current limit in place.
    if (field && field->IsString() && field->Size() > 0)
        setMaxLength(field->Size());
    const QString value = fieldText(field);
    // The text is set only when it changes, so a refresh that changes nothing keeps the cursor and
    // selection.
    if (text() != value)
        setText(value);
}

// --- TDBComboBox --------------------------------------------------------------------------

TDBComboBox::TDBComboBox(TDataSet *dataSet, const QString &dataField, QWidget *parent)
    : QComboBox(parent)
{
    // The combo box is editable, so any typed text is a value. NoInsert keeps typed text out of
    // the suggestions.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    bind(this, dataSet, dataField);
    // Writes back when the line edit finishes (on Enter or loss of focus) and when the user picks
    // an item.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { Leave(); });
    connect(this, &QComboBox::activated, this, [this] { Leave(); });
    Refresh();
}

void TDBComboBox::SetItems(const QStringList &items)
{
    // clear() also empties the edit text, so the shown text is saved first and put back.
    const QString shown = currentText();
    clear();
    addItems(items);
    setEditText(shown);
}

void TDBComboBox::showValue(const TField *field)
{
    if (field && field->IsString() && field->Size() > 0)
        lineEdit()->setMaxLength(field->Size());
    const QString value = fieldText(field);
    if (currentText() != value)
        setEditText(value);
}

// --- TDBMemo ------------------------------------------------------------------------------

TDBMemo::TDBMemo(TDataSet *dataSet, const QString &dataField, QWidget *parent)
    : QPlainTextEdit(parent)
{
    // Tab moves the focus instead of inserting a tab, so the keyboard can leave the memo.
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    bind(this, dataSet, dataField);
    Refresh();
}

void TDBMemo::showValue(const TField *field)
{
    const QString value = fieldText(field);
    if (toPlainText() != value)
        setPlainText(value);
}

void TDBMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Leave();
}

// --- TDBCheckBox --------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(const QString &caption, TDataSet *dataSet, const QString &dataField,
                         QWidget *parent)
    : QCheckBox(caption, parent)
{
    bind(this, dataSet, dataField);
    // clicked fires only on the user's toggles, not on setChecked, so Refresh never writes back.
    connect(this, &QCheckBox::clicked, this, [this] { Leave(); });
    Refresh();
}

void TDBCheckBox::showValue(const TField *field)
{
    // A null field, a NULL value and false all show unchecked.
    setChecked(field && field->AsBoolean());
}

bool TDBCheckBox::differs(const TField *field) const
{
    // A NULL field counts as unchanged while the box is unchecked, so leaving an untouched box
    // does not store false. Checking the box stores true.
    return field->IsNull() ? isChecked() : field->AsBoolean() != isChecked();
}

// --- TDBDateEdit --------------------------------------------------------------------------

TDBDateEdit::TDBDateEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent)
    : TDBEdit(dataSet, dataField, parent)
{
    setPlaceholderText(u"年-月-日"_s);
    // Uses the theme's calendar icon when the theme has one, otherwise the style's down arrow.
    QIcon icon = QIcon::fromTheme(u"x-office-calendar"_s);
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ArrowDown);
    m_button = addAction(icon, QLineEdit::TrailingPosition);
    m_button->setObjectName(u"CalendarButton"_s);
    m_button->setToolTip(u"从日历中选择日期 (F4)"_s);
    connect(m_button, &QAction::triggered, this, [this] { ShowCalendar(); });

    // A Qt::Popup frame closes when the user clicks outside it. It is a child of the box, so it is
    // destroyed with the box.
    auto *frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(u"CalendarPopup"_s);
    frame->setFrameShape(QFrame::StyledPanel);
    m_popup = frame;
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(u"Calendar"_s);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    // A click on a day, or Enter on it, takes that day.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
    Refresh();
}

QDate TDBDateEdit::date() const
{
    // DateFromTypedText returns an invalid date for empty text or text that is no date.
    return DateFromTypedText(text());
}

void TDBDateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : QString());
}

void TDBDateEdit::ClearDate()
{
    clear();
}

void TDBDateEdit::ShowCalendar()
{
    // An empty box, or one that holds no date, opens the calendar on today's month.
    QDate shown = date();
    if (!shown.isValid())
        shown = QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    // Below the box, or above it where the screen ends first.
    QPoint at = mapToGlobal(QPoint(0, height()));
    // Example: the box's bottom is at y=900, the popup is 250 pixels high and the screen ends at
    // 1000. Since 1150 > 1000, the popup goes above the box, at the box's top minus 250. x is then
    // clamped so the popup's right edge stays on screen. qMax keeps the lower bound no greater
    // than the upper when the popup is wider than the screen.
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        if (at.y() + m_popup->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus();
}

// Hides the popup, shows the date, returns the focus to the box, and only then lets Leave write
// the date to the field.
void TDBDateEdit::pick(const QDate &date)
{
    m_popup->hide();
    setDate(date);
    setFocus();
    Leave();
}

void TDBDateEdit::showValue(const TField *field)
{
    // A NULL or null field shows an empty box.
    const QDate d = field && !field->IsNull() ? field->AsDate() : QDate();
    const QString value = d.isValid() ? d.toString(u"yyyy-MM-dd"_s) : QString();
    if (text() != value)
        setText(value);
}

bool TDBDateEdit::differs(const TField *field) const
{
    // An empty box means NULL, so it differs only from a non-NULL field.
    if (text().trimmed().isEmpty())
        return !field->IsNull();
    // Text that is no date differs from any value: leaving reports it.
    const QDate typed = date();
    // A valid typed date equal to the field's date counts as no change, whatever form it was typed
    // in (for example "19900501").
    return !typed.isValid() || field->IsNull() || field->AsDate() != typed;
}

QVariant TDBDateEdit::inputValue(const TField *field) const
{
    // CheckedDateInput decides what the field receives and throws for text it refuses.
    return CheckedDateInput(*field, text());
}

void TDBDateEdit::keyPressEvent(QKeyEvent *event)
{
    // F4 opens the calendar only without Alt, since Alt+F4 is left alone. Alt+Down also opens it.
    // Any other key goes to the line edit.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if ((event->key() == Qt::Key_F4 && !(event->modifiers() & Qt::AltModifier)) || altDown) {
        ShowCalendar();
        return;
    }
    TDBEdit::keyPressEvent(event);
}

// --- TDBLookupCombo -----------------------------------------------------------------------

TDBLookupCombo::TDBLookupCombo(TDataSet *dataSet, const QString &dataField, QWidget *parent)
    : QComboBox(parent)
{
    // The combo box is not editable, so only the listed entries can be chosen.
    bind(this, dataSet, dataField);
    connect(this, &QComboBox::activated, this, [this] { Leave(); });
    Refresh();
}

void TDBLookupCombo::SetItems(const QList<QPair<QVariant, QString>> &items, bool allowEmpty)
{
    // m_loading is held while the entries are rebuilt, so nothing is written back as the index
    // changes. Refresh then reselects the field's value among the new entries.
    m_loading = true;
    clear();
    // The empty entry's data is an invalid QVariant, which differs and showValue treat as NULL.
    if (allowEmpty)
        addItem(QString(), QVariant());
    for (const auto &[key, name] : items)
        addItem(name, key);
    m_loading = false;
    Refresh();
}

void TDBLookupCombo::LoadItems(const QString &sql, bool allowEmpty)
{
    // Without a dataset this does nothing. The statement runs on the dataset's connection: column
    // 0 is the key and column 1 the name.
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    QList<QPair<QVariant, QString>> items;
    QSqlQuery q = ds->Connection().Select(sql);
    while (q.next())
        items.append({q.value(0), q.value(1).toString()});
    SetItems(items, allowEmpty);
}

void TDBLookupCombo::showValue(const TField *field)
{
    if (!field || field->IsNull()) {
        // A NULL field selects the first entry when that entry is the empty one, otherwise no
        // entry.
        setCurrentIndex(findData(QVariant()) >= 0 && count() > 0 && !itemData(0).isValid() ? 0 : -1);
        return;
    }
    // Keys compare as text: the database may hand back 3 as a long long.
    for (int i = 0; i < count(); ++i) {
        // Entries with invalid data (the empty entry) are skipped, so they never match a non-NULL
        // value.
        if (itemData(i).isValid() && itemData(i).toString() == field->AsString()) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

bool TDBLookupCombo::differs(const TField *field) const
{
    if (currentIndex() < 0)
        return false;  // nothing chosen: the field keeps its value
    // Invalid data means the empty entry, which stands for NULL.
    const QVariant key = currentData();
    if (!key.isValid())
        return !field->IsNull();
    return field->IsNull() || key.toString() != field->AsString();
}

// --- TDBImage -----------------------------------------------------------------------------

TDBImage::TDBImage(TDataSet *dataSet, const QString &dataField, QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    setMinimumSize(120, 150);
    bind(this, dataSet, dataField);
    Refresh();
}

// An unreadable file or bytes that do not decode as a picture throw before anything changes. Only
// bytes that were decoded once reach the field.
void TDBImage::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TDbError(u"无法读取图片文件：%1"_s.arg(fileName), file.errorString());
    const QByteArray bytes = file.readAll();
    QPixmap probe;
    if (!probe.loadFromData(bytes))
        throw TDbError(u"不是可以显示的图片文件：%1"_s.arg(fileName));
    SetPicture(bytes);
}

// UpdateRecord writes the bytes only while the dataset is editing. Otherwise the picture is only
// shown, and the next Refresh replaces it with the field's bytes.
void TDBImage::SetPicture(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_pixmap = QPixmap();
    if (!bytes.isEmpty())
        m_pixmap.loadFromData(bytes);
    showPixmap();
    UpdateRecord();
}

void TDBImage::ClearPicture()
{
    SetPicture({});
}

void TDBImage::showValue(const TField *field)
{
    // A NULL field leaves the box without a picture.
    m_bytes = field && !field->IsNull() ? field->Value().toByteArray() : QByteArray();
    m_pixmap = QPixmap();
    if (!m_bytes.isEmpty())
        m_pixmap.loadFromData(m_bytes);
    showPixmap();
}

bool TDBImage::differs(const TField *field) const
{
    // A NULL field compares as empty bytes, so clearing a picture on a NULL field is no change.
    const QByteArray stored = field->IsNull() ? QByteArray() : field->Value().toByteArray();
    return stored != m_bytes;
}

void TDBImage::resizeEvent(QResizeEvent *event)
{
    // The picture is rescaled to the new size of the box.
    QLabel::resizeEvent(event);
    showPixmap();
}

void TDBImage::showPixmap()
{
    if (m_pixmap.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Always scales from the full pixmap, so shrinking and then growing the box keeps the picture
    // sharp.
    setPixmap(m_pixmap.scaled(contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
