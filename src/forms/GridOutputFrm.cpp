/*
 * Builds the print and export settings dialog and runs what it decides. ShowGridOutput fills the
 * dialog with a title, the current user and a date, shows it modally, and on acceptance either
 * hands the chosen exporter, file name and open flag to ExportGrid, or fills the shared grid
 * printer's substitutions, footers and orientation and opens its preview. The constructor creates
 * the four exporters before building the pages, because the export page makes one radio button per
 * exporter and uses the exporter's index in ExportFormats as the button id. SetMode must follow
 * construction so that only the page for the mode shows. Large outputs are first confirmed through
 * ConfirmLargePrint or ConfirmLargePdf.
 */
#include "GridOutputFrm.h"

#include "Actions.h"
#include "DataGrid.h"
#include "DataGridSource.h"
#include "DesktopHelpers.h"
#include "FileDialog.h"
#include "GridPrinter.h"
#include "ModalSeam.h"
#include "PdfGridExporter.h"

#include "data/AppPaths.h"
#include "data/CurrentUser.h"
#include "data/DbHelpers.h"
#include "data/Messages.h"
#include "data/SqliteFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Gives every text box the same minimum width of 260 pixels and an object name, like every other
// control of the dialog.
QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(260);
    return e;
}

// The label is created under the input's parent and made its buddy, so a mnemonic in the caption
// would move focus to the input.
void addRow(QFormLayout *form, const QString &caption, QWidget *input)
{
    auto *label = new QLabel(caption, input->parentWidget());
    label->setBuddy(input);
    form->addRow(label, input);
}

} // namespace

TGridOutputForm::TGridOutputForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"GridOutputForm"_s);
    setWindowTitle(u"设置"_s);
    // The push order fixes both the order of the format buttons and the ids that SelectedFormat
    // returns. The exporters must exist before buildExportPage, which loops over ExportFormats.
    ExportFormats.push_back(std::make_unique<TRtfGridExporter>());
    ExportFormats.push_back(std::make_unique<TXlsxGridExporter>());
    ExportFormats.push_back(std::make_unique<THtmlGridExporter>());
    ExportFormats.push_back(std::make_unique<TPdfGridExporter>());

    MainPage = new QTabWidget(this);
    MainPage->setObjectName(u"MainPage"_s);
    TabPrint = buildPrintPage();
    TabExport = buildExportPage();
    MainPage->addTab(TabPrint, u"打印设置"_s);
    MainPage->addTab(TabExport, u"导出设置"_s);

    BtnOK = new QPushButton(u"确定(&O)"_s, this);
    BtnOK->setObjectName(u"BtnOK"_s);
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(u"取消(&C)"_s, this);
    BtnCancel->setObjectName(u"BtnCancel"_s);
    BtnHelp = new QPushButton(u"帮助(&H)"_s, this);
    BtnHelp->setObjectName(u"BtnHelp"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    auto *main = new QVBoxLayout(this);
    main->addWidget(MainPage);
    main->addLayout(buttons);

    // BtnSelectFile is connected only here because it is created inside buildExportPage above. OK
    // goes through Confirm, which may refuse, while Cancel rejects at once.
    OnClicked(BtnOK, [this] { Confirm(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    OnClicked(BtnHelp, [] { ShowHelpTopic(u"SysCommFun.html"_s); });
    OnClicked(BtnSelectFile, [this] { SelectFile(); });
}

TGridOutputForm::~TGridOutputForm() = default;

QWidget *TGridOutputForm::buildPrintPage()
{
    auto *page = new QWidget(MainPage);
    page->setObjectName(u"TabPrint"_s);
    EditTitle = lineEdit(page, u"EditTitle"_s);
    EditMan = lineEdit(page, u"EditMan"_s);
    EditDate = lineEdit(page, u"EditDate"_s);
    RadPortrait = new QRadioButton(u"纵向"_s, page);
    RadPortrait->setObjectName(u"RadPortrait"_s);
    // Portrait starts checked. ShowGridOutput reads only RadPortrait, so any state other than
    // portrait prints landscape.
    RadPortrait->setChecked(true);
    RadLandscape = new QRadioButton(u"横向"_s, page);
    RadLandscape->setObjectName(u"RadLandscape"_s);
    auto *orientation = new QWidget(page);
    auto *row = new QHBoxLayout(orientation);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(RadPortrait);
    row->addWidget(RadLandscape);
    row->addStretch();
    auto *form = new QFormLayout(page);
    addRow(form, u"打印标题："_s, EditTitle);
    addRow(form, u"制表人："_s, EditMan);
    addRow(form, u"制表日期："_s, EditDate);
    // The orientation row has no single input, so its label's buddy is the portrait button.
    auto *label = new QLabel(u"纸张方向："_s, page);
    label->setBuddy(RadPortrait);
    form->addRow(label, orientation);
    return page;
}

QWidget *TGridOutputForm::buildExportPage()
{
    auto *page = new QWidget(MainPage);
    page->setObjectName(u"TabExport"_s);
    RadExportFormats = new QGroupBox(u"导出格式"_s, page);
    RadExportFormats->setObjectName(u"RadExportFormats"_s);
    // The group is exclusive, so one format is checked at a time. Each button's id is its index
    // into ExportFormats.
    ExportFormatButtons = new QButtonGroup(this);
    auto *formats = new QVBoxLayout(RadExportFormats);
    for (int i = 0; i < int(ExportFormats.size()); ++i) {
        auto *button = new QRadioButton(FormatText(i), RadExportFormats);
        button->setObjectName(u"RadExportFormat%1"_s.arg(i));
        ExportFormatButtons->addButton(button, i);
        formats->addWidget(button);
    }
    // Checking the first format here means checkedId is not -1 while the dialog is in normal use.
    SelectFormat(0);
    EditExportFile = lineEdit(page, u"EditExportFile"_s);
    BtnSelectFile = new QPushButton(u"..."_s, page);
    BtnSelectFile->setObjectName(u"BtnSelectFile"_s);
    BtnSelectFile->setFixedWidth(32);
    ChkExportOpen = new QCheckBox(u"导出后自动打开"_s, page);
    ChkExportOpen->setObjectName(u"ChkExportOpen"_s);
    ChkExportOpen->setChecked(true);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(EditExportFile, 1);
    fileRow->addWidget(BtnSelectFile);
    auto *label = new QLabel(u"文件名："_s, page);
    label->setBuddy(EditExportFile);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(RadExportFormats);
    layout->addWidget(label);
    layout->addLayout(fileRow);
    layout->addWidget(ChkExportOpen);
    layout->addStretch();
    return page;
}

void TGridOutputForm::SetMode(TGridOutputMode mode)
{
    m_mode = mode;
    // Hides the page of the other mode so the tab widget shows one page. m_mode later decides
    // whether Confirm asks for a file name and what ShowGridOutput runs.
    MainPage->setTabVisible(MainPage->indexOf(TabExport), mode == gomExport);
    MainPage->setTabVisible(MainPage->indexOf(TabPrint), mode == gomPrint);
    MainPage->setCurrentWidget(mode == gomExport ? TabExport : TabPrint);
}

int TGridOutputForm::SelectedFormat() const
{
    // checkedId is -1 when no button is checked. Clamping it to 0 falls back to the first
    // exporter, so at() below stays in range.
    return std::max(0, ExportFormatButtons->checkedId());
}

void TGridOutputForm::SelectFormat(int index)
{
    if (QAbstractButton *b = ExportFormatButtons->button(index))
        b->setChecked(true);
}

const TGridExporter &TGridOutputForm::SelectedExporter() const
{
    return *ExportFormats.at(size_t(SelectedFormat()));
}

QString TGridOutputForm::FormatText(int index) const
{
    const TGridExporter &e = *ExportFormats.at(size_t(index));
    // For an exporter whose pattern is "*.xlsx", the result is the label followed by " (*.xlsx)".
    // The same text serves as the save dialog's name filter.
    return u"%1 (%2)"_s.arg(e.Label(), e.Pattern());
}

QString TGridOutputForm::ExportFileName() const
{
    const QString typed = EditExportFile->text().trimmed();
    // An empty entry stays empty. A name with any suffix is kept even when the suffix differs from
    // the format: "report.txt" stays as it is, while "report" with the "*.xlsx" exporter becomes
    // "report.xlsx".
    if (typed.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
        return typed;
    return typed + SelectedExporter().Pattern().mid(1);  // "*.xlsx" -> ".xlsx"
}

void TGridOutputForm::Confirm()
{
    // Only export needs an entry; print mode accepts the fields as they are.
    if (m_mode == gomExport && EditExportFile->text().trimmed().isEmpty()) {
        ShowInfo(u"请选择或输入导出文件名。"_s);
        EditExportFile->setFocus();
        return;
    }
    accept();
}

void TGridOutputForm::SelectFile()
{
    const TGridExporter &e = SelectedExporter();
    TFileDialog dialog(this, u"导出到文件"_s, TFileDialogPurpose::Export);
    dialog.setObjectName(u"ExportFileDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // mid(2) drops "*." so that "*.xlsx" gives "xlsx", which the dialog adds to a name typed
    // without a suffix.
    dialog.setDefaultSuffix(e.Pattern().mid(2));
    dialog.setNameFilter(FormatText(SelectedFormat()));
    // With no file name yet, the print title is proposed as the name.
    const QString proposed = EditExportFile->text().isEmpty() ? EditTitle->text()
                                                              : EditExportFile->text();
    dialog.selectFile(proposed);
    // The box changes only when the dialog is accepted with at least one file; cancelling leaves
    // the typed text.
    if (ExecModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        EditExportFile->setText(dialog.selectedFiles().constFirst());
}

void ShowGridOutput(TDataGrid *grid, int mode, const QString &title, const QString &topInfo)
{
    if (!grid)
        return;
    // The dialog is on the stack, parented to the grid's window, and is gone once this function
    // returns.
    TGridOutputForm form(grid->window());
    // Any mode other than gomExport is treated as print.
    form.SetMode(mode == gomExport ? gomExport : gomPrint);
    form.EditTitle->setText(title);
    form.EditMan->setText(CurrentUser().UserName);
    form.EditDate->setText(GetServerNowText(true));
    if (ExecModal(form) != QDialog::Accepted)
        return;
    if (form.Mode() == gomExport) {
        ExportGrid(grid, form.SelectedExporter(), form.ExportFileName(),
                   form.ChkExportOpen->isChecked());
        return;
    }
    // Counts selected rows when there are any, the same rows Print takes from a TDataGridSource
    // built with HasRowSelection. The question and %[RecCount] therefore match the pages.
    const int records = CountOutputRecords(grid);
    if (!ConfirmLargePrint(records))
        return;
    // PubPrintGrid returns one static printer, so these fields stay on it until the next call
    // overwrites them. Fields not set here keep whatever they last held.
    TGridPrinter &printer = PubPrintGrid();
    printer.DBGridEh = grid;
    // Substituted replaces these keys in BeforeGridText and AfterGridText, HTML-escaping each
    // value.
    printer.Substitutions = {{u"%[Title]"_s, form.EditTitle->text()},
                             {u"%[TopInfoText]"_s, topInfo},
                             {u"%[PrintDate]"_s, form.EditDate->text()},
                             {u"%[RecCount]"_s, QString::number(records)}};
    printer.PageFooterLeft = u"制表人："_s + form.EditMan->text();
    printer.PageFooterRight = GetApplicationTitle();
    printer.Orientation = form.RadPortrait->isChecked() ? QPageLayout::Portrait
                                                        : QPageLayout::Landscape;
    printer.Preview();
}

void ExportGrid(TDataGrid *grid, const TGridExporter &exporter, const QString &fileName,
                bool openAfter)
{
    if (!grid)
        return;
    // A name typed into the box never passed the file dialog's own check:
    // writing over the library's database would destroy it.
    if (IsOpenDatabaseFile(fileName)) {
        ShowWarning(u"“%1”是本系统正在使用的数据库文件，不能导出到它。请换一个文件名。"_s.arg(
            QDir::toNativeSeparators(fileName)));
        return;
    }
    // The source takes only the selected rows when the grid has a row selection, and it takes the
    // window's title as the document title.
    const TDataGridSource source(grid, grid->HasRowSelection(), grid->window()->windowTitle());
    // Only the PDF exporter gets a progress dialog with a cancel button; the other exporters run
    // under a wait cursor.
    if (const auto *pdf = dynamic_cast<const TPdfGridExporter *>(&exporter)) {
        // A PDF is laid out page by page like a print: asked first as the
        // preview is, and shown on its way, with a button that stops it.
        if (!ConfirmLargePdf(source.RowCount()))
            return;
        QProgressDialog progress(u"正在生成 PDF 文件……"_s, u"取消"_s, 0, 100, grid->window());
        progress.setObjectName(u"PdfProgress"_s);
        progress.setWindowTitle(u"导出"_s);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        // The exporter is const, so Progress is set on a copy. The callback refers to the local
        // progress dialog and ends with it.
        TPdfGridExporter writer(*pdf);
        writer.Progress = [&progress](int done, int total) {
            // The product is computed in 64 bits: 30,000,000 rows times 100 would overflow an int.
            // For example, 30000 of 120000 shows 25, and a total of 0 shows 100. Returning false
            // once the user cancels tells the writer to stop.
            progress.setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
            return !progress.wasCanceled();
        };
        writer.Write(source, fileName);
    } else {
        // A long list takes a while to write; the hourglass says so.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor whether Write returns or throws.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        exporter.Write(source, fileName);
    }
    if (!exporter.Notes.isEmpty())
        ShowInfo(exporter.Notes.join(u'\n'));
    // The written file goes to RunProgram only when the user ticked the box.
    if (openAfter)
        RunProgram(fileName);
}

bool ConfirmLargePrint(int rows)
{
    // With LargePrintRows at 5000, a list of 5000 rows prints without asking and one of 5001 rows
    // asks.
    if (rows <= LargePrintRows)
        return true;
    // The page count quoted in the message is read from the shared printer's PreviewPageLimit.
    return AskConfirm(u"要打印的记录共有 %1 条，生成打印预览需要较长的时间，"
                      "预览只显示前 %2 页（打印时打印全部）。\n"
                      "可以先筛选，或选中要打印的行；要查看全部内容，请导出为 PDF 文件。是否继续？"_s
                          .arg(rows)
                          .arg(PubPrintGrid().PreviewPageLimit));
}

bool ConfirmLargePdf(int rows)
{
    if (rows <= LargePrintRows)
        return true;
    return AskConfirm(u"要导出的记录共有 %1 条，生成 PDF 文件需要较长的时间。\n"
                      "可以先筛选，或选中要导出的行。是否继续？"_s.arg(rows));
}

int CountOutputRecords(TDataGrid *grid)
{
    if (!grid)
        return 0;
    if (grid->HasRowSelection())
        return grid->SelectedRowCount();
    // Returns 0 when there is no data set.
    return grid->DataSet() ? grid->DataSet()->RecordCount() : 0;
}
