#pragma once

// TEditorForm: the frame of the editor dialogs that list windows open on
// their dataset's current row: labelled data-aware controls, the buttons
// "保存(&S)", "取消(&C)" (also Esc) and "帮助(&H)", and the editors' keys —
// the dialog sees a key before its controls: Enter moves to the next
// control (a multi-line box keeps it for a new line), also from the list
// that drops down from a box after that list took its entry; Enter with
// Shift, Ctrl or Alt saves.
//
// Saving moves the focus to the save button, hands every control's text to
// its field, runs the editor's own CheckBeforeSave and posts the row; a
// failed check leaves the dialog open with the focus on the field it names.
// With "保存后新增(&A)" ticked the dialog stays open on a fresh row.
//
// RunEditor is the list windows' side: it puts the dataset into insert or
// edit state, opens the editor like any function window with code -1 (the
// staff program logs it; no rights apply), and afterwards cancels whatever
// was not saved, so closing an editor without saving leaves no trace.

#include "WindowFactory.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class TDataSet;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TDBNumberEdit;
class TField;

class TEditorForm : public QDialog
{
    Q_OBJECT
public:
    // `name` is the dialog's component name, `helpKeyword` its help topic
    // (empty: no help button).
    TEditorForm(const QString &name, const QString &caption, const QString &helpKeyword,
                TDataSet *dataSet, QWidget *parent = nullptr);
    ~TEditorForm() override;

    TDataSet *DataSet() const { return m_dataSet; }
    QString HelpKeyword() const { return m_helpKeyword; }

    QFormLayout *FieldsLayout = nullptr;   // one row per labelled control
    QHBoxLayout *ButtonsLayout = nullptr;  // stretch, then the buttons
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnCancel = nullptr;
    QPushButton *BtnHelp = nullptr;
    // "保存后新增(&A)", left of the buttons, not ticked at start.
    QCheckBox *ChkAddNew = nullptr;

    // A labelled control bound to the field (the label is its buddy).
    // The first control added gets the focus on a fresh row.
    TDBEdit *AddEdit(const QString &label, const QString &field);
    TDBNumberEdit *AddNumber(const QString &label, const QString &field);
    TDBComboBox *AddCombo(const QString &label, const QString &field);
    TDBMemo *AddMemo(const QString &label, const QString &field);
    TDBCheckBox *AddCheck(const QString &caption, const QString &field);

    // Adds a bound control of another kind (a date, a lookup, a picture)
    // with its label.
    template <class Control>
    Control *AddControl(const QString &label, Control *control)
    {
        addLabelled(label, control);
        return control;
    }

    // A fixed dialog by default; one with a growing text box is not.
    void SetResizable(bool resizable);
    // Hides "保存后新增(&A)" where a fresh row makes no sense.
    void SetAddNewOffered(bool offered);
    // The control that gets the focus on a fresh row (by default the first).
    void SetFirstControl(QWidget *control) { m_firstControl = control; }

    // Hands every control's text to its field (bad input throws TDbError).
    void UpdateRecords();
    // What the save button does.
    void Save();

protected:
    // Runs after the controls have handed their values over and before the
    // row is posted: an editor's checks beyond the data module's (a date
    // before another, a copy's barcode). A failed check shows its message
    // and throws (TSilentAbort after the message, or TDbError).
    virtual void CheckBeforeSave() {}
    // Posts the row; an editor that saves more with it (a picture, copies)
    // posts them all in one transaction here.
    virtual void PostRow();
    // After a successful post: closes with OK; with "保存后新增(&A)" ticked
    // appends a fresh row and calls AfterAddNew.
    virtual void AfterSave();
    // The fresh row is there: by default the focus goes to the first control.
    virtual void AfterAddNew();

    bool eventFilter(QObject *watched, QEvent *event) override;
    // An editor opens with the focus in its first control, unless it chose
    // another one, so typing starts at once (not on the save button).
    void showEvent(QShowEvent *event) override;

private:
    void addLabelled(const QString &label, QWidget *control);
    void focusField(TField *field);
    bool handleEnter(QWidget *receiver, Qt::KeyboardModifiers modifiers);
    // The box of this dialog whose drop-down list `popup` is; nullptr when none.
    QWidget *popupOwner(QWidget *popup) const;

    TDataSet *m_dataSet;
    QString m_helpKeyword;
    QVBoxLayout *m_main = nullptr;
    QWidget *m_firstControl = nullptr;
    bool m_passingOn = false;  // a drop-down list's key handed on to the list
};

enum class TEditMode { Append, Edit };

// Append: a new row; Edit: the current row, only when the dataset has rows
// (without rows nothing opens: Rejected). `prepare` runs on the row before
// the editor opens (the category of a new item). Returns the editor's result.
int RunEditor(TDataSet *dataSet, TEditMode mode, const TWindowFactory &editor,
              const std::function<void()> &prepare = {});

template <class T>
int RunEditor(TDataSet *dataSet, TEditMode mode, const std::function<void()> &prepare = {})
{
    return RunEditor(dataSet, mode, MakeWindowFactory<T>(), prepare);
}
