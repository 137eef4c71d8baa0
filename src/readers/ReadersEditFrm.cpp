/*
 * Builds the reader editor: the reader's fields on the left and a photo panel beside them. The
 * photo panel's buttons load, paste, capture, clear and preview a photo through a TPicManager on
 * the pictures query. Saving goes through SaveReader with that manager, so the reader and the
 * photo are stored together. The pictures query is closed when the dialog goes.
 */
#include "ReadersEditFrm.h"

#include "PicManager.h"
#include "ReadersRules.h"

#include "catalogue/DictCombos.h"
#include "data/DMPas.h"
#include "data/DataSet.h"
#include "data/Guard.h"
#include "forms/Actions.h"
#include "forms/DBControls.h"
#include "forms/FileDialog.h"
#include "forms/ModalSeam.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *photoButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    // With auto-default off, pressing Enter while a photo button has focus does not press that
    // button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString PictureFileFilter()
{
    QStringList patterns;
    // Builds one pattern per format Qt can read, for example "图片文件 (*.bmp *.png …);;所有文件 (*)";
    // duplicate patterns are dropped.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(u"*."_s + QString::fromLatin1(format));
    patterns.removeDuplicates();
    return u"图片文件 (%1);;所有文件 (*)"_s.arg(patterns.join(u' '));
}

TReadersEditForm::TReadersEditForm(QWidget *parent)
    : TEditorForm(u"ReadersEditForm"_s, u"读者信息修改"_s, u"ReaderInfo.html"_s, DM1->ReadersQuery, parent)
{
    TDataSet *readers = DataSet();
    EdtReaderName = AddEdit(u"读者姓名(&N)："_s, u"ReaderName"_s);
    EdtReaderName->setObjectName(u"EdtReaderName"_s);
    EdtReaderName->setMinimumWidth(260);
    EdtReaderInputCode = AddEdit(u"输入码(&I)："_s, u"ReaderInputCode"_s);
    EdtReaderCode = AddEdit(u"读者编码(&R)："_s, u"ReaderCode"_s);
    EdtCardID = AddEdit(u"证卡编码(&K)："_s, u"CardID"_s);
    CboReaderCate = AddControl(u"读者类别(&T)："_s, new TDBLookupCombo(readers, u"ReaderCateID"_s, this));
    CboReaderCate->setObjectName(u"CboReaderCate"_s);
    CboReaderCate->LoadItems(u"SELECT ReaderCateID, ReaderCateName FROM ReaderCate_tab ORDER BY ReaderCateID"_s);
    ChkSex = AddControl(u"性别(&X)："_s, new TDBCheckBox(u" (√为男×为女)"_s, readers, u"Sex"_s, this));
    EdtBirthDate = AddControl(u"出生日期(&B)："_s, new TDBDateEdit(readers, u"BirthDate"_s, this));
    CboCorpName = AddCombo(u"工作单位(&W)："_s, u"CorpName"_s);
    CboCorpName->setObjectName(u"CboCorpName"_s);
    CboDeptName = AddCombo(u"所在部门(&D)："_s, u"DeptName"_s);
    CboDeptName->setObjectName(u"CboDeptName"_s);
    FillDictCombo(CboCorpName);
    FillDictCombo(CboDeptName);
    EdtIDCard = AddEdit(u"身份证号(&Y)："_s, u"IDCard"_s);
    EdtWorkCard = AddEdit(u"工作证号(&G)："_s, u"WorkCard"_s);
    EdtWorkPhone = AddEdit(u"工作电话(&P)："_s, u"WorkPhone"_s);
    EdtHomePhone = AddEdit(u"家庭电话(&J)："_s, u"HomePhone"_s);
    EdtMobilePhone = AddEdit(u"移动电话(&O)："_s, u"MobilePhone"_s);
    EdtEMail = AddEdit(u"电子邮件(&E)："_s, u"EMail"_s);
    EdtAddress = AddEdit(u"联系地址(&L)："_s, u"Address"_s);
    MemMemo = AddMemo(u"备注(&M)："_s, u"Memo"_s);
    MemMemo->setFixedHeight(MemMemo->fontMetrics().lineSpacing() * 3 + 12);
    ChkAddNew->setObjectName(u"ChkSaveAdd"_s);

    // The photo stands beside the fields.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    // The fields layout is lifted out of the vertical main layout and put back at the top inside a
    // horizontal row. The fields take all spare width (stretch 1), and the photo panel keeps its
    // own width, aligned to the top.
    main->removeItem(FieldsLayout);
    auto *body = new QHBoxLayout;
    body->addLayout(FieldsLayout, 1);
    body->addWidget(createPhotoPanel(), 0, Qt::AlignTop);
    main->insertLayout(0, body, 1);
    // Runs after the photo panel exists, because the tab chain includes its buttons.
    setTabOrder();

    connect(EdtReaderName, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only while the dialog is visible, so text set while the dialog is being built does not
        // trigger FollowReaderName.
        if (isVisible())
            RunGuarded([&text] { FollowReaderName(text); });
    });

    // Created after the panel whose button handlers use m_photo; it is assigned before the dialog
    // can be shown or clicked.
    m_photo = new TPicManager(DM1->PicturesQuery, PictureCateReader.toString(), this);
    // Loads the photo of the current reader row; a new reader has key 0 and so starts without a
    // photo.
    m_photo->LoadFor(readers->FieldByName(u"ReaderID"_s)->AsInteger());
}

TReadersEditForm::~TReadersEditForm()
{
    // A photo taken but not saved goes with the dialog.
    DM1->PicturesQuery->Close();
}

QWidget *TReadersEditForm::createPhotoPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(u"PanPhoto"_s);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 12, 12, 0);
    ImgPicContent = new TDBImage(DM1->PicturesQuery, u"PicContent"_s, panel);
    ImgPicContent->setObjectName(u"ImgPicContent"_s);
    // A fixed 168 × 218 box, whatever size the stored photo has.
    ImgPicContent->setFixedSize(168, 218);
    ImgPicContent->setToolTip(u"双击预览照片"_s);
    ImgPicContent->installEventFilter(this);
    auto *caption = new QLabel(u"读者照片:"_s, panel);
    caption->setBuddy(ImgPicContent);
    layout->addWidget(caption);
    layout->addWidget(ImgPicContent);

    BtnLoadPicture = photoButton(panel, u"BtnLoadPicture"_s, u"载入(&F)"_s, u"从文件载入照片"_s);
    BtnPastePicture = photoButton(panel, u"BtnPastePicture"_s, u"粘贴(&V)"_s, u"从剪贴板粘贴照片"_s);
    BtnCapturePicture = photoButton(panel, u"BtnCapturePicture"_s, u"采集(&U)"_s,
                                    u"从连接到电脑的摄像设备中采集照片"_s);
    BtnClearPicture = photoButton(panel, u"BtnClearPicture"_s, u"清除(&Q)"_s, u"清除照片"_s);
    BtnPreviewPicture = photoButton(panel, u"BtnPreviewPicture"_s, u"预览(&Z)"_s, u"预览"_s);
    auto *buttons = new QGridLayout;
    buttons->addWidget(BtnLoadPicture, 0, 0);
    buttons->addWidget(BtnPastePicture, 0, 1);
    buttons->addWidget(BtnCapturePicture, 1, 0);
    buttons->addWidget(BtnClearPicture, 1, 1);
    buttons->addWidget(BtnPreviewPicture, 2, 0, 1, 2);
    layout->addLayout(buttons);
    layout->addStretch();

    OnClicked(BtnLoadPicture, [this] { LoadPictureFromFile(); });
    OnClicked(BtnPastePicture, [this] { m_photo->PasteFromClipboard(); });
    OnClicked(BtnCapturePicture, [this] { m_photo->Capture(); });
    OnClicked(BtnClearPicture, [this] { m_photo->ClearPicture(); });
    OnClicked(BtnPreviewPicture, [this] { m_photo->Preview(); });
    return panel;
}

void TReadersEditForm::setTabOrder()
{
    const QList<QWidget *> order{
        EdtReaderName, EdtReaderInputCode, EdtReaderCode, EdtCardID, CboReaderCate, ChkSex,
        EdtBirthDate, CboCorpName, CboDeptName, EdtIDCard, EdtWorkCard, EdtWorkPhone,
        EdtHomePhone, EdtMobilePhone, EdtEMail, EdtAddress, MemMemo, BtnSave, BtnCancel,
        BtnHelp, ChkAddNew, BtnLoadPicture, BtnPastePicture, BtnCapturePicture,
        BtnClearPicture, BtnPreviewPicture};
    // Links each widget to the next in the list, from the name field through to the preview
    // button.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TReadersEditForm::LoadPictureFromFile()
{
    TFileDialog dialog(this, u"载入照片"_s, TFileDialogPurpose::Picture);
    dialog.setObjectName(u"OpenPictureDialog"_s);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(PictureFileFilter());
    // Nothing happens when the dialog is cancelled; LoadFromFile may throw TDbError for a file it
    // cannot use.
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_photo->LoadFromFile(dialog.selectedFiles().constFirst());
}

void TReadersEditForm::PostRow()
{
    // The reader row and its photo are saved together through SaveReader.
    SaveReader(*m_photo);
}

void TReadersEditForm::AfterAddNew()
{
    // Points the photo at owner 0, so the next new reader starts with an empty photo instead of
    // the previous reader's.
    m_photo->LoadFor(0);
    TEditorForm::AfterAddNew();
}

bool TReadersEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImgPicContent && event->type() == QEvent::MouseButtonDblClick) {
        // A double-click on the photo opens the preview and is consumed.
        RunGuarded([this] { m_photo->Preview(); });
        return true;
    }
    return TEditorForm::eventFilter(watched, event);
}
