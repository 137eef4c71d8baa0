/*
 * Builds the publisher editor's four boxes on the data module's PublishersQuery and ties the name
 * box to the input code: each text change while the dialog is shown calls FollowPublisherName
 * under RunGuarded.
 */
#include "PublishersEditFrm.h"

#include "PublisherRules.h"

#include "data/DMPas.h"
#include "data/Guard.h"
#include "forms/DBControls.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

TPublishersEditForm::TPublishersEditForm(QWidget *parent)
    : TEditorForm(u"PublishersEditForm"_s, u"出版单位修改"_s, u"Publisher.html"_s,
                  DM1->PublishersQuery, parent)
{
    EdtPublisherName = AddEdit(u"出版单位名称(&N)："_s, u"PublisherName"_s);
    EdtPublisherName->setObjectName(u"EdtPublisherName"_s);
    EdtPublisherName->setMinimumWidth(280);
    EdtPublisherInputCode = AddEdit(u"输入码(&I)："_s, u"PublisherInputCode"_s);
    EdtPublisherISBN = AddEdit(u"出版单位ISBN(&B)："_s, u"PublisherISBN"_s);
    EdtPublisherPlace = AddEdit(u"出版地(&P)："_s, u"PublisherPlace"_s);
    ChkAddNew->setObjectName(u"ChkSaveAdd"_s);
    connect(EdtPublisherName, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text changes while the dialog is hidden, such as those made before it shows, leave the
        // input code as it is.
        if (isVisible())
            RunGuarded([&text] { FollowPublisherName(text); });
    });
}
