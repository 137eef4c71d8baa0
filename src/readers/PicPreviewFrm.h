#pragma once

// The picture preview: the picture at its own size in a window just large
// enough for it, centred on the screen; a double-click on it closes it.

#include <QDialog>
#include <QImage>

class QLabel;

class TPicPreviewForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPicPreviewForm(const QImage &picture, QWidget *parent = nullptr);

    QLabel *ImgPicture = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// Shows the picture modally, when it is not empty.
void ShowPicPreview(const QImage &picture);
