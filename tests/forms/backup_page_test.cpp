// The backup tab in the main window against the test servers: the marking button, dated copies and
// their removal through the buttons, dumps into the chosen folder, copies to the workstation's
// server with its password, and the runs that must change nothing.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/local_copy.h"
#include "forms/backup_page.h"
#include "foundation/folders.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"
#include "support/main_window_fixture.h"
#include "windows/widget_kit.h"

namespace dravn::test {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

// A database on the workstation server that a test may make; dropped at the end.
struct LocalDatabase {
    std::string name;
    ~LocalDatabase() {
        try {
            SqlConnection c;
            c.open(WorkstationRoot());
            c.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name));
        } catch (...) {
        }
    }
};

// The rows of `groups` as one text, to compare two servers' tables.
SqlValue GroupRows(SqlConnection& c) {
    return c.queryValue(
        "SELECT GROUP_CONCAT(CONCAT_WS('|', id, group_id, group_name) ORDER BY id) FROM groups");
}

class BackupPageTest : public MainWindowTest {
  protected:
    TBackupPage& Page() { return *Window().BackupPage; }

    void Check(const Names& names) {
        for (int i = 0; i < Page().BackupTables->count(); ++i) {
            QListWidgetItem* item = Page().BackupTables->item(i);
            const bool wanted =
                std::find(names.begin(), names.end(), item->text().toStdString()) != names.end();
            item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
        }
    }

    // Clicks the button and lets the run it starts finish; true when a run was started.
    bool ClickAndWait(QPushButton* button) {
        button->click();
        const bool started = Window().Runner().busy();
        Window().Runner().waitForEnd();
        return started;
    }
};

TEST_F(BackupPageTest, MarksTablesCopiesThemByDateAndRemovesTheCopies) {
    ScratchDatabase company(CompanyRoot(), "dvtbackuptab");
    SqlConnection& c = company.admin();
    for (const char* sql :
         {"CREATE TABLE accounts (id INT PRIMARY KEY, name VARCHAR(20))",
          "INSERT INTO accounts VALUES (1, 'Kasse'), (2, NULL), (3, '')",
          "CREATE TABLE orders_backup_dv6_20240101 (id INT)", "CREATE VIEW v AS SELECT id FROM accounts"})
        c.execute(sql);
    TBackupPage& page = Page();
    EXPECT_FALSE(page.CopyTablesOnServerButton->isEnabled()) << "no database chosen yet";
    ConnectTo(company.name());
    EXPECT_TRUE(page.CopyTablesOnServerButton->isEnabled());
    EXPECT_EQ(ItemTexts(page.BackupTables), (Names{"accounts", "orders_backup_dv6_20240101", "v"}));

    // The marking button toggles the real tables and never marks a dated copy.
    page.Button6->click();
    EXPECT_EQ(CheckedTexts(page.BackupTables), (Names{"accounts", "v"}));
    page.Button6->click();
    EXPECT_TRUE(CheckedTexts(page.BackupTables).empty());

    // The checked table is copied under the day's name (the test's clock says 5 March 2024), the
    // view is skipped with a note, and the list shows the new copy.
    page.Button6->click();
    ASSERT_TRUE(ClickAndWait(page.CopyTablesOnServerButton));
    EXPECT_EQ(ItemTexts(page.BackupTables),
              (Names{"accounts", "accounts_backup_dv6_20240305", "orders_backup_dv6_20240101", "v"}));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(),
              "Kopierte tabellar: accounts\nHoppa over v: ein view kan ikkje kopierast med "
              "CREATE TABLE ... LIKE.");
    const std::string rows =
        "SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(name, 'NULL')) ORDER BY id) FROM ";
    EXPECT_EQ(c.queryValue(rows + "accounts_backup_dv6_20240305"), c.queryValue(rows + "accounts"));

    // Removal takes every dated copy, checked or not.
    Check({});
    ASSERT_TRUE(ClickAndWait(page.RemoveBackupButton));
    EXPECT_EQ(ItemTexts(page.BackupTables), (Names{"accounts", "v"}));
    EXPECT_EQ(ui.messages.back(),
              "Fjerna tabellar: accounts_backup_dv6_20240305, orders_backup_dv6_20240101");
    EXPECT_FALSE(c.queryValue("SHOW TABLES LIKE '%backup_dv6%'").has_value());
}

TEST_F(BackupPageTest, DumpsIntoTheChosenFolderAndACancelledChoiceWritesNothing) {
    ScratchDatabase company(CompanyRoot(), "dvtbackupdump");
    company.admin().execute("CREATE TABLE accounts (id INT PRIMARY KEY, name VARCHAR(20))");
    company.admin().execute("INSERT INTO accounts VALUES (1, 'Kasse')");
    ConnectTo(company.name());
    TBackupPage& page = Page();
    Check({"accounts"});
    const std::string backup = foundation().folders().GetFolder("backup");
    const std::string chosen = root + "dumps/";
    fs::create_directories(chosen);

    // Cancelled: no run, no file in the backup folder, the chosen one or the current folder.
    EXPECT_FALSE(ClickAndWait(page.CopyTablesToDiskButton));
    EXPECT_EQ(ui.folderStarts, Names{backup});
    for (const std::string& folder : {backup, chosen, fs::current_path().string() + "/"})
        EXPECT_FALSE(fs::exists(folder + "accounts.sql")) << folder;

    ui.folderAnswers = {chosen};
    ASSERT_TRUE(ClickAndWait(page.CopyTablesToDiskButton));
    EXPECT_EQ(ui.messages.back(), "Ferdige tabellar: accounts (i mappa " + chosen + ")");
    Names files;
    for (const fs::directory_entry& entry : fs::directory_iterator(chosen))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Names{"SHA256SUMS", "accounts.sql", "dravn-manifest.txt"}));
    std::ostringstream text;
    text << std::ifstream(chosen + "accounts.sql").rdbuf();
    EXPECT_NE(text.str().find("CREATE TABLE `accounts`"), std::string::npos);
    EXPECT_NE(text.str().find("(1,'Kasse')"), std::string::npos) << text.str();
}

TEST_F(BackupPageTest, CopiesSchemaTablesToTheWorkstationAndSkipsTheOthers) {
    ScratchDatabase company(CompanyRoot(), "dvtbackuplocal");
    LocalDatabase local{company.name()};
    SqlConnection& c = company.admin();
    c.execute(SchemaScript().tableStatement("groups"));
    c.execute("INSERT INTO groups (id, group_id, group_name) VALUES (1, 100, 'Brukere'), (5, 200, 'Sal')");
    c.execute("CREATE TABLE notes (id INT)");
    ConnectTo(company.name());
    TBackupPage& page = Page();
    Check({"groups", "notes"});
    ui.localPasswordAnswers = {RootPassword(), std::string("asked once only")};
    ui.yesNoAnswers = {true};  // create the missing database from the schema and go on

    ASSERT_TRUE(ClickAndWait(page.CopyToLocalServer));
    EXPECT_EQ(ui.localPasswordAsked, Names{"root@localhost"});
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.questions[0].starts_with("Databasen " + company.name() + " finst ikkje"))
        << ui.questions[0];
    EXPECT_EQ(ui.messages.back(),
              "Kopierte tabellar til den lokale serveren: groups\n" + OutsideSchemaNote("notes"));
    EXPECT_EQ(CheckedTexts(page.BackupTables), Names{"groups"}) << "the skipped table lost its mark";
    EXPECT_EQ(page.BackupTables->currentItem()->text(), "groups") << "the selection follows the work";
    SqlConnection workstation;
    workstation.open(WorkstationRoot(company.name()));
    EXPECT_EQ(GroupRows(workstation), GroupRows(c));
    EXPECT_FALSE(workstation.queryValue("SHOW TABLES LIKE 'notes'").has_value());
}

TEST_F(BackupPageTest, NothingIsCopiedWithoutThePasswordOrOntoTheServerItself) {
    // The console signed on to the workstation server itself.
    ScratchDatabase company(WorkstationRoot(), "dvtbackupsame");
    SqlConnection& c = company.admin();
    c.execute(SchemaScript().tableStatement("groups"));
    c.execute("INSERT INTO groups (id, group_id, group_name) VALUES (1, 100, 'Brukere')");
    const SqlValue before = GroupRows(c);
    ConnectTo(company.name(), "localhost");
    TBackupPage& page = Page();
    Check({"groups"});

    const struct {
        const char* what;
        std::optional<std::string> password;
        Names messages;
    } cases[] = {
        {"password cancelled", std::nullopt, {}},
        {"the very server", RootPassword(), {SameServerMessage(LocalServerSettings{})}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ui.messages.clear();
        ui.localPasswordAnswers = {k.password};
        EXPECT_FALSE(ClickAndWait(page.CopyToLocalServer));
        EXPECT_EQ(ui.messages, k.messages);
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_EQ(GroupRows(c), before);
    }
}

}  // namespace
}  // namespace dravn::test
