#include "CopyEditFrm.h"

#include "CopyRules.h"
#include "DictCombos.h"
#include "EditButton.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "forms/DBControls.h"
#include "forms/ModalSeam.h"
#include "forms/ScanGuard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

using namespace Qt::StringLiterals;

TCopyEditForm::TCopyEditForm(QWidget *parent)
    : TEditorForm(u"CopyEditForm"_s, u"卷册复本信息"_s, QString(), DM1->CopiesQuery, parent)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    EditBarCode = AddEdit(u"书刊条码\n(自编号)(&B)："_s, u"BookBarCode"_s);
    EditBarCode->setObjectName(u"EditBarCode"_s);
    QFont bold = EditBarCode->font();
    bold.setBold(true);
    EditBarCode->setFont(bold);
    EditBarCode->setMinimumWidth(260);
    AddEditButton(EditBarCode, u"检查书刊条码（自编号）的唯一性"_s,
                  [this] { m_scan->RunStep([this] { CheckBarCode(); }); });

    EditBookCode = AddEdit(u"索书号(&N)："_s, u"BookCode"_s);
    EditBookCode->setObjectName(u"EditBookCode"_s);
    EditBookCode->SetUpperCase(true);
    AddEditButton(EditBookCode, u"获取此书刊的分类号"_s, [this] { TakeCateCode(); });
    CboBookRoom = AddCombo(u"所在书室(&R)："_s, u"BookRoom"_s);
    CboBookRoom->setObjectName(u"CboBookRoom"_s);
    CboBookPos = AddCombo(u"书刊架位(&P)："_s, u"BookPos"_s);
    CboBookPos->setObjectName(u"CboBookPos"_s);
    FillDictCombo(CboBookRoom);
    FillDictCombo(CboBookPos);
    EditVolumeInfo = AddEdit(u"卷册期信息(&V)："_s, u"VolumeInfo"_s);
    EditVolumeInfo->setObjectName(u"EditVolumeInfo"_s);
    EditPrice = AddEdit(u"卷册期价格(&J)："_s, u"Price"_s);
    EditPrice->setObjectName(u"EditPrice"_s);
    SetFirstControl(EditBarCode);

    // Two save buttons of its own in place of the frame's save and
    // "保存后新增".
    SetAddNewOffered(false);
    BtnSave->hide();
    disconnect(BtnSave, &QPushButton::clicked, nullptr, nullptr);
    BtnSaveExit = new QPushButton(u"保存退出"_s, this);
    BtnSaveExit->setObjectName(u"BtnSaveExit"_s);
    // Alt+A: a stack of copies is registered from the keyboard and the
    // scanner alone.
    BtnSaveAdd = new QPushButton(u"保存后继续添加(&A)"_s, this);
    BtnSaveAdd->setObjectName(u"BtnSaveAdd"_s);
    for (QPushButton *b : {BtnSaveExit, BtnSaveAdd}) {
        b->setAutoDefault(false);
        ButtonsLayout->insertWidget(ButtonsLayout->indexOf(BtnCancel), b);
    }

    // A scan that comes while a check or a save is busy, or while its
    // message is up, waits and then goes into the barcode box, as does one
    // that lands in another box; a refused barcode is selected, so the next
    // scan replaces it instead of being added to it.
    m_scan = new TScanGuard(this, {EditBarCode});
    const auto step = [this](QPushButton *button, void (TCopyEditForm::*save)()) {
        connect(button, &QPushButton::clicked, this, [this, save] { m_scan->RunStep([this, save] { (this->*save)(); }); });
    };
    step(BtnSave, &TCopyEditForm::SaveExit);
    step(BtnSaveExit, &TCopyEditForm::SaveExit);
    step(BtnSaveAdd, &TCopyEditForm::SaveAdd);
    connect(DataSet(), &TDataSet::FocusRequested, this, [this](TField *field) {
        if (field && field->FieldName().compare(u"BookBarCode"_s, Qt::CaseInsensitive) == 0)
            EditBarCode->selectAll();
    });
}

void TCopyEditForm::CheckBarCode()
{
    if (!EditBarCode->text().trimmed().isEmpty()) {
        CheckBarcodeUnique(EditBarCode->text());
        EditBarCode->Refresh();
    }
    focusNextChild();
}

void TCopyEditForm::TakeCateCode()
{
    TDataSet *copies = DataSet();
    if (copies->State() != TDataSetState::Insert && copies->State() != TDataSetState::Edit)
        return;
    copies->FieldByName(u"BookCode"_s)->SetValue(DM1->BooksQuery->FieldByName(u"CateCode"_s)->AsString());
    EditBookCode->Refresh();
}

void TCopyEditForm::saveCopy(QPushButton *button)
{
    // The box being typed in hands its text over as the focus leaves it.
    button->setFocus();
    UpdateRecords();
    SaveCopy(EditBarCode->text());
}

void TCopyEditForm::SaveExit()
{
    saveCopy(BtnSaveExit);
    accept();
}

void TCopyEditForm::SaveAdd()
{
    saveCopy(BtnSaveAdd);
    DataSet()->Append();
    EditBarCode->setFocus();
}

bool TCopyEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *receiver = static_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter, with or without modifiers, moves on (a button takes it as
        // its click); in the barcode box it checks the barcode first.
        if (enter && isAncestorOf(receiver)) {
            // A button takes Enter as its click, with or without modifiers.
            if (qobject_cast<QAbstractButton *>(receiver))
                return false;
            if (receiver == EditBarCode)
                m_scan->RunStep([this] { CheckBarCode(); });
            else
                focusNextChild();
            return true;
        }
    }
    return TEditorForm::eventFilter(watched, event);
}

int EditCopy(bool isNew)
{
    TDataSet *copies = DM1->CopiesQuery;
    if (isNew) {
        copies->Append();
    } else {
        if (!copies->Active() || copies->IsEmpty())
            return QDialog::Rejected;
        copies->Edit();
    }
    int result = QDialog::Rejected;
    try {
        TCopyEditForm form(QApplication::activeWindow());
        result = ExecModal(form);
    } catch (...) {
        copies->Cancel();
        throw;
    }
    if (copies->State() == TDataSetState::Insert || copies->State() == TDataSetState::Edit)
        copies->Cancel();
    return result;
}
