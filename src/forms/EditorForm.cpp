#include "EditorForm.h"

#include "Actions.h"
#include "DBControls.h"
#include "DesktopHelpers.h"
#include "FunctionWindow.h"
#include "WindowFit.h"

#include "data/DataSet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TEditorForm::TEditorForm(const QString &name, const QString &caption, const QString &helpKeyword,
                         TDataSet *dataSet, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_dataSet(dataSet), m_helpKeyword(helpKeyword)
{
    setObjectName(name);
    setWindowTitle(caption);

    FieldsLayout = new QFormLayout;
    FieldsLayout->setContentsMargins(12, 12, 12, 6);
    FieldsLayout->setVerticalSpacing(8);
    BtnSave = button(this, u"BtnSave"_s, u"保存(&S)"_s);
    BtnCancel = button(this, u"BtnCancel"_s, u"取消(&C)"_s);
    ChkAddNew = new QCheckBox(u"保存后新增(&A)"_s, this);
    ChkAddNew->setObjectName(u"ChkAddNew"_s);
    ButtonsLayout = new QHBoxLayout;
    ButtonsLayout->addWidget(ChkAddNew);
    ButtonsLayout->addStretch();
    ButtonsLayout->addWidget(BtnSave);
    ButtonsLayout->addWidget(BtnCancel);
    if (!helpKeyword.isEmpty()) {
        BtnHelp = button(this, u"BtnHelp"_s, u"帮助(&H)"_s);
        ButtonsLayout->addWidget(BtnHelp);
        OnClicked(BtnHelp, [this] { ShowHelpTopic(m_helpKeyword); });
    }
    m_main = new QVBoxLayout(this);
    m_main->addLayout(FieldsLayout, 1);
    m_main->addLayout(ButtonsLayout);
    SetResizable(false);

    OnClicked(BtnSave, [this] { Save(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (dataSet)
        connect(dataSet, &TDataSet::FocusRequested, this, [this](TField *f) { focusField(f); });
    // The dialog sees the keys of its controls first, combo boxes' inner
    // edit boxes included.
    qApp->installEventFilter(this);
}

TEditorForm::~TEditorForm()
{
    qApp->removeEventFilter(this);
}

void TEditorForm::SetResizable(bool resizable)
{
    m_main->setSizeConstraint(resizable ? QLayout::SetDefaultConstraint : QLayout::SetFixedSize);
    setSizeGripEnabled(resizable);
}

void TEditorForm::SetAddNewOffered(bool offered)
{
    ChkAddNew->setVisible(offered);
    if (!offered)
        ChkAddNew->setChecked(false);
}

void TEditorForm::addLabelled(const QString &label, QWidget *control)
{
    control->setParent(this);
    auto *caption = new QLabel(label, this);
    caption->setBuddy(control);
    FieldsLayout->addRow(caption, control);
    if (!m_firstControl)
        m_firstControl = control;
}

TDBEdit *TEditorForm::AddEdit(const QString &label, const QString &field)
{
    return AddControl(label, new TDBEdit(m_dataSet, field, this));
}

TDBNumberEdit *TEditorForm::AddNumber(const QString &label, const QString &field)
{
    return AddControl(label, new TDBNumberEdit(m_dataSet, field, this));
}

TDBComboBox *TEditorForm::AddCombo(const QString &label, const QString &field)
{
    return AddControl(label, new TDBComboBox(m_dataSet, field, this));
}

TDBMemo *TEditorForm::AddMemo(const QString &label, const QString &field)
{
    return AddControl(label, new TDBMemo(m_dataSet, field, this));
}

TDBCheckBox *TEditorForm::AddCheck(const QString &caption, const QString &field)
{
    auto *check = new TDBCheckBox(caption, m_dataSet, field, this);
    FieldsLayout->addRow(QString(), check);
    if (!m_firstControl)
        m_firstControl = check;
    return check;
}

void TEditorForm::UpdateRecords()
{
    for (TDBControl *control : TDBControl::In(this))
        control->UpdateRecord();
}

void TEditorForm::Save()
{
    // The box being typed in hands its text over as the focus leaves it.
    BtnSave->setFocus();
    UpdateRecords();
    CheckBeforeSave();
    PostRow();
    AfterSave();
}

void TEditorForm::PostRow()
{
    m_dataSet->Post();
}

void TEditorForm::AfterSave()
{
    if (!ChkAddNew->isChecked()) {
        accept();
        return;
    }
    m_dataSet->Append();
    AfterAddNew();
}

void TEditorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred over a window near the screen's edge, a tall editor would
    // put its title bar out of reach.
    PlaceInsideAvailableArea(this);
    if (m_firstControl && !focusWidget())
        m_firstControl->setFocus();
}

void TEditorForm::AfterAddNew()
{
    if (m_firstControl)
        m_firstControl->setFocus();
}

void TEditorForm::focusField(TField *field)
{
    if (!field)
        return;
    for (TDBControl *control : TDBControl::In(this)) {
        if (control->DataField().compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
            control->Widget()->setFocus();
            return;
        }
    }
}

bool TEditorForm::handleEnter(QWidget *receiver, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        BtnSave->click();
        return true;
    }
    // A text box takes Enter as a new line, a button as its click.
    auto *memo = qobject_cast<TDBMemo *>(receiver);
    if ((memo && memo->WantReturns()) || qobject_cast<QAbstractButton *>(receiver))
        return false;
    focusNextChild();
    return true;
}

QWidget *TEditorForm::popupOwner(QWidget *popup) const
{
    if (popup->windowType() != Qt::Popup)
        return nullptr;
    // A combo box's own list lies in a container that the combo box owns;
    // a date box owns its calendar.
    QWidget *parent = popup->parentWidget();
    if (qobject_cast<QComboBox *>(parent) || qobject_cast<TDBDateEdit *>(parent))
        return parent->window() == this ? parent : nullptr;
    // A completer's list has no parent: find the box it completes.
    for (QLineEdit *box : findChildren<QLineEdit *>()) {
        const QCompleter *completer = box->completer();
        if (box->window() == this && completer
            && completer->completionMode() != QCompleter::InlineCompletion
            && completer->popup() == popup)
            return box;
    }
    return nullptr;
}

bool TEditorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || m_passingOn)
        return QDialog::eventFilter(watched, event);
    auto *receiver = static_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (receiver == this || isAncestorOf(receiver))
        return handleEnter(receiver, modifiers);
    // Enter in the list that drops down from a box (a choice list, the
    // suggestions while typing) takes the entry chosen there, as the list
    // itself does, and then moves on like Enter in the box: one Enter, not
    // one to close the list and another to leave.
    if (QWidget *owner = popupOwner(receiver->window())) {
        m_passingOn = true;
        QCoreApplication::sendEvent(receiver, event);
        m_passingOn = false;
        if (receiver->window()->isVisible())
            return true;  // the list kept the key and stays open
        return handleEnter(owner, modifiers);
    }
    return QDialog::eventFilter(watched, event);
}

int RunEditor(TDataSet *dataSet, TEditMode mode, const TWindowFactory &editor,
              const std::function<void()> &prepare)
{
    if (mode == TEditMode::Append) {
        dataSet->Append();
    } else {
        if (!dataSet->Active() || dataSet->IsEmpty())
            return QDialog::Rejected;
        dataSet->Edit();
    }
    const auto dropUnsaved = [dataSet] {
        if (dataSet->State() == TDataSetState::Edit || dataSet->State() == TDataSetState::Insert)
            dataSet->Cancel();
    };
    try {
        if (prepare)
            prepare();
        const int result = OpenFunctionWindow(editor, -1);
        dropUnsaved();
        return result;
    } catch (...) {
        dropUnsaved();
        throw;
    }
}
