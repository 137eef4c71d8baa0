/*
 * Builds the reader-category window: a grid over the category query with add, modify, delete, find
 * and column actions. Add and modify open the category editor in the matching mode. Delete goes
 * through DeleteReaderCate.
 */
#include "ReaderCateFrm.h"

#include "ReaderCateEditFrm.h"
#include "ReaderCateRules.h"

#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Messages.h"
#include "forms/DataGrid.h"
#include "forms/EditorForm.h"

#include <QAction>

using namespace Qt::StringLiterals;

TReaderCateForm::TReaderCateForm(QWidget *parent)
    : TFatherForm(u"ReaderCateForm"_s, u"读者类别设置"_s, u"ReaderCate.html"_s, parent)
{
    TDataSet *cates = DM1->ReaderCateQuery;
    ReaderCateGrid = AddMainGrid(cates, u"ReaderCateGrid"_s, {.fitColumns = true});
    ReaderCateAdd = AddFunAction(u"ReaderCateAdd"_s, u"新增(&A)"_s, 0, rtOperate, [cates] {
        RunEditor<TReaderCateEditForm>(cates, TEditMode::Append);
    });
    ReaderCateMod = AddFunAction(u"ReaderCateMod"_s, u"修改(&M)"_s, 1, rtOperate, [cates] {
        RunEditor<TReaderCateEditForm>(cates, TEditMode::Edit);
    });
    ReaderCateDel = AddFunAction(u"ReaderCateDel"_s, u"删除(&D)"_s, 2, rtOperate,
                                 [] {
        // Confirmation is requested by DeleteReaderCate itself; only the InUse outcome gets a
        // message here, and every other outcome passes silently.
        const TDeleteOutcome outcome =
            DeleteReaderCate([] { return AskConfirm(u"确定要删除该读者类别吗？"_s); });
        if (outcome == TDeleteOutcome::InUse)
            ShowInfo(u"该读者类别正在使用中，不能删除。"_s);
    });
    ReaderCateFind = AddFindAction(u"ReaderCateFind"_s, ReaderCateFindFields(), DM1->ReaderCateBaseSQL);
    ReaderCateCustomColumn = AddCustomColumnAction(u"ReaderCateCustomColumn"_s);
    ReaderCateGrid->SetModifyAction(ReaderCateMod);
    SetRowActions({ReaderCateMod, ReaderCateDel});
    // The grid is opened on the base SQL after all actions are wired.
    ReaderCateGrid->OpenSql(DM1->ReaderCateBaseSQL);
}
