#pragma once

// The data-aware controls of the editor dialogs: an edit box, a number box,
// a date box, an editable choice list, a list that stores a key and shows a
// name, a multi-line text box, a check box and a picture, each bound to one
// field of a dataset. They show the field of the dataset's current row (or
// of the row being edited) and hand what the user typed back to the field
// when the user leaves them, or when the editor saves (UpdateRecord), so a
// half-typed number never reaches the field before it is complete.
//
// The four are one small family around TDBControl, kept in one file pair.

#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

class QAction;
class QCalendarWidget;
class TDataSet;
class TField;

class TDBControl
{
public:
    virtual ~TDBControl() = default;

    TDataSet *DataSet() const;
    QString DataField() const { return m_dataField; }
    // The bound field; nullptr while the dataset is closed or lacks it.
    TField *Field() const;

    // Writes the control's value into the field when it differs and the
    // dataset is being edited. Bad input (letters in a number) throws
    // TDbError and leaves the focus in the control.
    void UpdateRecord();
    // The user left the control: hands its value over and shows bad input
    // once. While that message is up, the control does not report again
    // (the message box taking the focus is no second leaving). True when
    // the value was accepted.
    bool Leave();
    // Shows the field's current value again.
    void Refresh();

    // The bound control among the widget and its descendants; nullptr when none.
    static TDBControl *Of(QWidget *widget);
    static QList<TDBControl *> In(QWidget *parent);
    QWidget *Widget() const { return m_widget; }

protected:
    // Binds; `self` is the widget itself, the context of the connections.
    void bind(QWidget *self, TDataSet *dataSet, const QString &dataField);

    // The value the user sees, as text (or a bool for the check box).
    virtual QVariant controlValue() const = 0;
    virtual void showValue(const TField *field) = 0;  // nullptr: show nothing
    // True when the control's value differs from the field's.
    virtual bool differs(const TField *field) const;
    // The value handed to the field; a control that checks what was typed
    // throws TDbError here.
    virtual QVariant inputValue(const TField *field) const;
    // Makes the refused text easy to retype.
    virtual void selectInput() {}

    bool m_loading = false;
    bool m_reporting = false;

private:
    QPointer<TDataSet> m_dataSet;
    QString m_dataField;
    QWidget *m_widget = nullptr;
};

class TDBEdit : public QLineEdit, public TDBControl
{
    Q_OBJECT
public:
    TDBEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // Letters typed become capitals as they are typed (classification codes).
    void SetUpperCase(bool upper);

protected:
    QVariant controlValue() const override { return text(); }
    void showValue(const TField *field) override;
    void selectInput() override { selectAll(); }
    // Leaving the box hands its text over; the window losing the focus to
    // another one (a message box, another program) does not.
    void focusOutEvent(QFocusEvent *event) override;
};

// A whole number within the range the field accepts (FieldIntRange): the
// box refuses anything else as the user leaves it, with the same message
// the data module gives when the row is saved.
class TDBNumberEdit : public TDBEdit
{
    Q_OBJECT
public:
    TDBNumberEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

protected:
    QVariant inputValue(const TField *field) const override;
};

// An editable choice list: its items suggest values, any text is accepted.
class TDBComboBox : public QComboBox, public TDBControl
{
    Q_OBJECT
public:
    TDBComboBox(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // Replaces the suggested values and keeps the text shown.
    void SetItems(const QStringList &items);

protected:
    QVariant controlValue() const override { return currentText(); }
    void showValue(const TField *field) override;
};

class TDBMemo : public QPlainTextEdit, public TDBControl
{
    Q_OBJECT
public:
    TDBMemo(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // Whether Enter starts a new line here; without it an editor moves on
    // to its next control.
    bool WantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool want) { m_wantReturns = want; }

protected:
    QVariant controlValue() const override { return toPlainText(); }
    void showValue(const TField *field) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_wantReturns = true;
};

class TDBCheckBox : public QCheckBox, public TDBControl
{
    Q_OBJECT
public:
    TDBCheckBox(const QString &caption, TDataSet *dataSet, const QString &dataField,
                QWidget *parent = nullptr);

protected:
    QVariant controlValue() const override { return isChecked(); }
    void showValue(const TField *field) override;
    bool differs(const TField *field) const override;
};

// A date typed as librarians type it (DateFromTypedText: "1990-05-01",
// "1990-5-1", "19900501", ...) or picked from a calendar (the button at its
// right end, F4 or Alt+Down). An empty box is NULL and lets the focus go
// like any box; text that is no date is refused with a message as the user
// leaves, and the focus stays. The date shows as "yyyy-MM-dd".
class TDBDateEdit : public TDBEdit
{
    Q_OBJECT
public:
    TDBDateEdit(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // The date the box reads; invalid when it is empty or holds no date.
    QDate date() const;
    // Shows the date (an invalid one empties the box).
    void setDate(const QDate &date);
    // Empties the box: the field becomes NULL when the user leaves it.
    void ClearDate();

    // Opens the calendar on the date in the box, else on today.
    void ShowCalendar();
    // The calendar of the drop-down; it exists once the box is created.
    QCalendarWidget *Calendar() const { return m_calendar; }
    QAction *CalendarButton() const { return m_button; }

protected:
    void showValue(const TField *field) override;
    bool differs(const TField *field) const override;
    QVariant inputValue(const TField *field) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    QWidget *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QAction *m_button = nullptr;
};

// A fixed list of names whose chosen entry stores its key in the field (a
// reader's category by ReaderCateID). A key not in the list shows nothing.
class TDBLookupCombo : public QComboBox, public TDBControl
{
    Q_OBJECT
public:
    TDBLookupCombo(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // The entries as (key, name) pairs; with `allowEmpty` a first empty
    // entry stores NULL. Keeps the field's value shown.
    void SetItems(const QList<QPair<QVariant, QString>> &items, bool allowEmpty = false);
    // The entries from a statement whose first two columns are key and name.
    void LoadItems(const QString &sql, bool allowEmpty = false);

protected:
    QVariant controlValue() const override { return currentData(); }
    void showValue(const TField *field) override;
    bool differs(const TField *field) const override;
};

// A picture kept in a binary field, shown scaled to the box. Loading or
// clearing it writes the field at once.
class TDBImage : public QLabel, public TDBControl
{
    Q_OBJECT
public:
    TDBImage(TDataSet *dataSet, const QString &dataField, QWidget *parent = nullptr);

    // Loads a picture file; a file that is no picture throws TDbError.
    void LoadFromFile(const QString &fileName);
    void SetPicture(const QByteArray &bytes);
    void ClearPicture();
    QByteArray Picture() const { return m_bytes; }
    bool HasPicture() const { return !m_pixmap.isNull(); }

protected:
    QVariant controlValue() const override { return m_bytes.isEmpty() ? QVariant() : QVariant(m_bytes); }
    void showValue(const TField *field) override;
    bool differs(const TField *field) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPixmap();
    QByteArray m_bytes;
    QPixmap m_pixmap;
};
