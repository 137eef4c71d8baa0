// The backup dialog and the advanced management tool as a librarian uses
// them: the folder checks and messages, the remembered folder, the question
// before a deletion (Cancel changes nothing).

#include "shell/ShellFixture.h"

#include "data/DemoLibrary.h"
#include "maintenance/AdvManFrm.h"
#include "maintenance/BackupDBFrm.h"
#include "maintenance/BackupRules.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

class MaintenanceWindowsTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // When ShellTest skips, it has no database to load the sample into.
        if (IsSkipped())
            return;
        LoadDemoLibrary(db->conn());
    }
    int loans() { return single(u"SELECT COUNT(*) FROM LoanList_tab"_s).toInt(); }
};

TEST_P(MaintenanceWindowsTest, ADeletionAsksFirstAndCancelChangesNothing)
{
    TAdvManForm form;
    const int before = loans();
    ASSERT_GT(before, 0);
    {
        // Answered with false, the question is the only message and the loans stay; with true it
        // is followed by the success message and the deletion.
        TMessageRecorder messages(false);
        form.Button(u"DeleteLoanList"_s)->click();
        EXPECT_EQ(messages.texts(), (QStringList{u"即将删除数据，确定吗？"_s}));
    }
    EXPECT_EQ(loans(), before);
    {
        TMessageRecorder messages(true);
        form.Button(u"DeleteLoanList"_s)->click();
        EXPECT_EQ(messages.texts(), (QStringList{u"即将删除数据，确定吗？"_s, u"数据删除成功。"_s}));
    }
    EXPECT_EQ(loans(), 0);
    // Deleting the loans also returns the lent copies: none is left marked '借出'.
    EXPECT_EQ(single(u"SELECT COUNT(*) FROM Copies_tab WHERE BookState = '借出'"_s), u"0"_s);
}

TEST_P(MaintenanceWindowsTest, BackupChecksTheFolderAndRemembersIt)
{
    QTemporaryDir folder;
    TBackupDBForm form;
    EXPECT_EQ(form.EditDBType->text(), GetParam() == DatabaseKind::SQLite ? u"SQLite"_s : u"PostgreSQL"_s);
    const QList<std::pair<QString, QString>> refused{
        {u"   "_s, u"请选择数据库备份目录。"_s},
        {folder.filePath(u"没有的目录"_s), u"您选择的数据库备份目录不存在。"_s},
    };
    // Each refused folder shows its message, writes nothing into the folder and remembers no path
    // in the settings file.
    for (const auto &[path, message] : refused) {
        TMessageRecorder messages;
        form.EditBackupPath->setText(path);
        form.BtnBackup->click();
        EXPECT_EQ(messages.texts(), QStringList{message});
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
        EXPECT_TRUE(ReadBackupPath(GetConfigPath()).isEmpty());
    }
    TMessageRecorder messages;
    form.EditBackupPath->setText(folder.path() + u"/"_s);
    form.BtnBackup->click();
    EXPECT_EQ(messages.texts(), QStringList{u"数据库备份成功。"_s});
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    // The file's name carries the stamp with its leading blank, as BackupStamp builds it.
    EXPECT_TRUE(files.first().contains(u" 2026-12-11 093005."_s)) << files.first().toStdString();
    // Only a successful backup stores the folder, with its trailing slash kept as typed.
    EXPECT_EQ(ReadBackupPath(GetConfigPath()), folder.path() + u"/"_s);
    // A newly made dialog starts with the remembered folder.
    EXPECT_EQ(TBackupDBForm().EditBackupPath->text(), folder.path() + u"/"_s);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MaintenanceWindowsTest, BothKinds, KindName);

} // namespace
