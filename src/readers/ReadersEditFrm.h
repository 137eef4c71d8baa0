#pragma once

// The editor of one reader, on the row of ReadersQuery that the reader list
// prepared: name with its input code, codes, category, personal and
// contact data, and the ID photo beside them, taken from a file, the
// clipboard or the camera. Saving stores the reader and the photo together.

#include "forms/EditorForm.h"

class QPushButton;
class TDBCheckBox;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBImage;
class TDBLookupCombo;
class TDBMemo;
class TPicManager;

class TReadersEditForm : public TEditorForm
{
    Q_OBJECT
public:
    explicit TReadersEditForm(QWidget *parent = nullptr);
    ~TReadersEditForm() override;

    TDBEdit *EdtReaderName = nullptr;
    TDBEdit *EdtReaderInputCode = nullptr;
    TDBEdit *EdtReaderCode = nullptr;
    TDBEdit *EdtCardID = nullptr;
    TDBLookupCombo *CboReaderCate = nullptr;
    TDBCheckBox *ChkSex = nullptr;
    TDBDateEdit *EdtBirthDate = nullptr;
    TDBComboBox *CboCorpName = nullptr;
    TDBComboBox *CboDeptName = nullptr;
    TDBEdit *EdtIDCard = nullptr;
    TDBEdit *EdtWorkCard = nullptr;
    TDBEdit *EdtWorkPhone = nullptr;
    TDBEdit *EdtHomePhone = nullptr;
    TDBEdit *EdtMobilePhone = nullptr;
    TDBEdit *EdtEMail = nullptr;
    TDBEdit *EdtAddress = nullptr;
    TDBMemo *MemMemo = nullptr;

    TDBImage *ImgPicContent = nullptr;
    QPushButton *BtnLoadPicture = nullptr;
    QPushButton *BtnPastePicture = nullptr;
    QPushButton *BtnCapturePicture = nullptr;
    QPushButton *BtnClearPicture = nullptr;
    QPushButton *BtnPreviewPicture = nullptr;

    TPicManager *Photo() const { return m_photo; }
    // The open-picture dialog, then the picture from the chosen file.
    void LoadPictureFromFile();

protected:
    void PostRow() override;
    void AfterAddNew() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createPhotoPanel();
    void setTabOrder();

    TPicManager *m_photo = nullptr;
};

// The name filter of the open-picture dialog: every format this Qt reads.
QString PictureFileFilter();
