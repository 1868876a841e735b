// The backup tab's restore and verification of a dump folder against the test servers: the
// window with the dump's tables, the question naming the database and the tables, the run, and
// what the person is told at the end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "console/table_dump.h"
#include "forms/backup_page.h"
#include "forms/restore_dialog.h"
#include "support/main_window_fixture.h"

namespace dravn::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own empty temporary folder to dump into, removed again after the test.
class RestorePageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place and returns null on failure. The trailing
        // slash is kept in `folder` because the dump and the answered folder question both receive
        // this string.
        std::string pattern = (fs::temp_directory_path() / "dvt-restoretab-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override {
        // The folder is removed before the base TearDown runs.
        fs::remove_all(folder);
        MainWindowTest::TearDown();
    }
    TBackupPage& Page() { return *Window().BackupPage; }

    std::string folder;
};

// Waits for the restore window, lets `act` look at it and press its buttons.
void WhenTheDialogShows(std::function<void(TRestoreDialog&)> act) {
    // The click opens the dialog modally and does not return until it closes, so a timer polls
    // every 50 ms from the dialog's event loop. It re-arms itself until a TRestoreDialog is the
    // active modal widget, then runs `act` on it.
    QTimer::singleShot(50, [act] {
        if (auto* dialog = qobject_cast<TRestoreDialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            WhenTheDialogShows(act);
    });
}

TEST_F(RestorePageTest, RestoresTheTickedTablesAfterTheQuestionAndVerifiesTheFolder) {
    ScratchDatabase company(CompanyRoot(), "dvtrestoretab");
    SqlConnection& c = company.admin();
    c.execute("CREATE TABLE accounts (id INT PRIMARY KEY, name VARCHAR(20))");
    c.execute("INSERT INTO accounts VALUES (1, 'Kasse'), (2, NULL), (3, '')");
    c.execute("CREATE TABLE notes (id INT PRIMARY KEY)");
    c.execute("INSERT INTO notes VALUES (1)");
    // The dump is made directly, with its own stop token, before any rows are deleted, so it holds
    // three accounts rows and one notes row.
    StopToken stop;
    OperationContext context(stop);
    auto dump = PlanDumpToFolder(company.options(), {"accounts", "notes"}, folder);
    ASSERT_TRUE(RunOperation(*dump, context).done());
    // After these deletes, accounts has two rows and notes none. Accounts going back to three
    // shows the restore, and notes staying at zero shows that the unticked table was skipped.
    c.execute("DELETE FROM accounts WHERE id=1");
    c.execute("DELETE FROM notes");
    ConnectTo(company.name());

    std::vector<std::string> shown;
    WhenTheDialogShows([&](TRestoreDialog& dialog) {
        shown.push_back(dialog.AboutLabel->text().toStdString());
        for (int i = 0; i < dialog.RestoreTables->count(); ++i)
            shown.push_back(dialog.RestoreTables->item(i)->text().toStdString());
        dialog.RestoreTables->item(1)->setCheckState(Qt::Unchecked);  // notes stays as it is
        dialog.RestoreButton->click();
    });
    // The answers are queued before the click: first the folder to pick, then yes to the replace
    // question.
    ui.folderAnswers.push_back(folder);
    ui.yesNoAnswers.push_back(true);
    Page().RestoreFromFolderButton->click();
    Window().Runner().waitForEnd();
    // The shown list holds the about label's text followed by one line per dump table, so three
    // entries here.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("Dump av databasa " + company.name()), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1], "accounts  (3 rader)");
    EXPECT_EQ(shown[2], "notes  (1 rad)");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.questions[0].starts_with("Vil du byte ut tabellane accounts i databasa " + company.name()))
        << ui.questions[0];
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM accounts"), "3");
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM notes"), "0");
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), "Lagde inn att i databasa " + company.name() + ": accounts (3 rader)");

    // The same folder verified on the workstation's server.
    Page().LocalServer.unixSocket = EnvOrEmpty("DRAVN_TEST_WORKSTATION_SOCKET");
    ui.folderAnswers.push_back(folder);
    ui.localPasswordAnswers.push_back(RootPassword());
    Page().VerifyBackupButton->click();
    Window().Runner().waitForEnd();
    EXPECT_TRUE(ui.messages.back().starts_with("accounts: ok\nnotes: ok\n")) << ui.messages.back();
}

}  // namespace
}  // namespace dravn::test
