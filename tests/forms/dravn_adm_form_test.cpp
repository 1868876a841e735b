// The main window against the company test server: the connect cycle through the logon window,
// the database list, the table state of a chosen database, creating and removing a database
// through the buttons, the table upgrade, and names that must never reach the server.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <memory>

#include "console/database_admin.h"
#include "console/table_state.h"
#include "forms/backup_page.h"
#include "forms/browser_page.h"
#include "forms/database_page.h"
#include "forms/dravn_adm_form.h"
#include "forms/replicate_page.h"
#include "forms/server_page.h"
#include "forms/tables_page.h"
#include "forms/upgrade_preview.h"
#include "forms/users_page.h"
#include "foundation/text_date.h"
#include "schema/catalogue.h"
#include "support/main_window_fixture.h"
#include "windows/widget_kit.h"

namespace dravn::test {
namespace {

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<CheckedName> CheckItems(const QListWidget* list) {
    std::vector<CheckedName> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back({list->item(i)->text().toStdString(), list->item(i)->checkState() == Qt::Checked});
    return items;
}

std::vector<std::string> ComboItems(const QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
    return items;
}

// A database that a test creates through the window; dropped at the end whatever happened.
struct DropAtEnd {
    std::string name;
    ~DropAtEnd() {
        try {
            SqlConnection c;
            c.open(CompanyRoot());
            c.execute("DROP DATABASE IF EXISTS `" + name + "`");
        } catch (...) {
        }
    }
};

class AdmFormTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        admin.open(CompanyRoot());
    }

    // The next logon window signs on as root to the company server with the password given.
    void LogonAsRoot(const std::string& password, const std::string& email = {}) {
        WhenLogonShown([password, email](TLogonForm& w) {
            w.SetFormHeight(1);
            w.Server->setText(QString::fromStdString(CompanyServer()));
            w.Database->clear();
            w.ServerUser->setText("root");
            w.ServerPassword->setText(QString::fromStdString(password));
            w.email->setCurrentText(QString::fromStdString(email));
            w.ConnectButton->click();
        });
    }

    // Connects through the server button; root is not in any staff table, so the administrator
    // rule asks for the server password, which the test types.
    void Connect() {
        LogonAsRoot(RootPassword());
        ui.inputAnswers.push_back(RootPassword());
        Window().ServerButtonClick();
        ASSERT_TRUE(session().DatabaseConnection.isOpen());
    }

    TDatabasePage& Databases() { return *Window().DatabasePage; }
    QPushButton* ServerButton() { return Window().ServerPage->ServerButton; }

    int DatabaseIndex(const std::string& name) {
        return Databases().eDatabase->findText(QString::fromStdString(name));
    }

    void Choose(const std::string& name) {
        const int index = DatabaseIndex(name);
        ASSERT_GE(index, 0) << name << " is not listed";
        Databases().eDatabaseCloseUp(index);
    }

    // A company database created from the schema beside the window, connected and chosen.
    std::string ConnectToNewCompanyDatabase(DropAtEnd& created) {
        SchemaScript script;
        test::ScriptedInteraction quiet;
        SqlConnection c;
        c.open(CompanyRoot());
        EXPECT_TRUE(CreateCompanyDatabase(
            c, script, [&c](const std::string& sql) { return c.execute(sql), true; }, quiet, created.name,
            [] {}));
        Connect();
        Choose(created.name);
        return created.name;
    }

    size_t RunSqlLines() const {
        const auto& lines = foundationPtr->log().LogList();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("RunSQL: ") != std::string::npos;
        }));
    }
    std::vector<std::string> RunSqlStatements() const {
        std::vector<std::string> out;
        for (const std::string& l : foundationPtr->log().LogList())
            if (auto at = l.find("RunSQL: "); at != std::string::npos)
                out.push_back(l.substr(at + 8));
        return out;
    }

    SqlConnection admin;
};

TEST_F(AdmFormTest, ConnectsWhenShownAndListsTheCompanyDatabases) {
    ScratchDatabase company(CompanyRoot(), "dvtforms");
    TDravnAdmForm& w = Window();
    EXPECT_EQ(ItemTexts(w.TablesPage->DravnTables).size(), 39u);
    EXPECT_EQ(ItemTexts(w.TablesPage->DravnTables), [] {
        std::vector<std::string> names = SchemaScript().tableNames();
        std::sort(names.begin(), names.end());
        return names;
    }());

    // Showing the window starts the connection: the logon window comes up over it.
    LogonAsRoot(RootPassword());
    ui.inputAnswers.push_back(RootPassword());
    w.show();
    ASSERT_TRUE(WaitUntil([&] { return ServerButton()->text() == "Kople fra server"; }));
    EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.DatabasePage));
    EXPECT_EQ(w.Serverlabel->text().toStdString(), "root@" + CompanyServer());
    EXPECT_EQ(w.Databaselabel->text(), "database: ");
    // root is no staff member here: told so, then asked for the server password.
    EXPECT_EQ(ui.prompts, std::vector<std::string>{"Passord til root:@" + CompanyServer()});
    EXPECT_FALSE(settings().ProgramTerminating);
    EXPECT_EQ(ui.quitRequests, 0);

    // The list holds the company databases without the system databases, and no text.
    QComboBox* list = Databases().eDatabase;
    EXPECT_TRUE(list->currentText().isEmpty());
    std::vector<std::string> listed = ComboItems(list);
    EXPECT_TRUE(Contains(listed, company.name()));
    for (const char* system : {"mysql", "information_schema", "performance_schema"})
        EXPECT_FALSE(Contains(listed, system)) << system;

    // Ticked, the system databases are listed too and the typed text stays; unticked, they go
    // again and the text is cleared.
    list->setEditText("noko");
    Databases().ShowSystemDatabases->click();
    listed = ComboItems(list);
    for (const char* system : {"mysql", "information_schema", "performance_schema"})
        EXPECT_TRUE(Contains(listed, system)) << system;
    EXPECT_EQ(list->currentText(), "noko");
    Databases().ShowSystemDatabases->click();
    EXPECT_FALSE(Contains(ComboItems(list), "mysql"));
    EXPECT_TRUE(list->currentText().isEmpty());

    // Closing the window closes the connection and stores the window's place and size.
    w.close();
    EXPECT_FALSE(session().DatabaseConnection.isOpen());
    EXPECT_NE(settings().ReadIniString("DravnAdmForm_WIDTH"), "");
}

TEST_F(AdmFormTest, TheLampAndTheButtonShowTheSession) {
    secrets.push_back("Feil-passord");
    TDravnAdmForm& w = Window();
    EXPECT_TRUE(w.ServerShape->isHidden()) << "no attempt yet";
    EXPECT_EQ(ServerButton()->text(), "Kople til server");

    struct Step {
        const char* what;
        std::function<void()> act;
        bool connected;
        QColor lamp;
        const char* caption;
    };
    const QColor lime(0, 255, 0), red(255, 0, 0), gray(128, 128, 128);
    const Step steps[] = {
        {"connect", [&] { Connect(); }, true, lime, "Kople fra server"},
        {"disconnect", [&] { ServerButton()->click(); }, false, gray, "Koble til server"},
        {"failed attempt",
         [&] {
             LogonAsRoot("Feil-passord");
             ui.yesNoAnswers = {false, false};
             ui.inputAnswers.push_back("Feil-passord");
             ServerButton()->click();
         },
         false, red, "Prøv tilkopling igjen"},
        {"connect again", [&] { Connect(); }, true, lime, "Kople fra server"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(session().DatabaseConnection.isOpen(), step.connected);
        EXPECT_FALSE(w.ServerShape->isHidden());
        EXPECT_EQ(w.ServerShape->BrushColor(), step.lamp);
        EXPECT_EQ(ServerButton()->text(), step.caption);
    }
}

TEST_F(AdmFormTest, FailedServerLogonTriesTheLookupAndTheSavedLogonThenOffersToTryAgain) {
    secrets.push_back("Feil-passord");
    secrets.push_back("Lagra-feil");
    // The directory of the test servers, on "localhost".
    host.args = {"test", "--debug"};
    // The saved settings of an earlier lookup point at the company server with a wrong password.
    WriteIni(CompanyServer() + "__root.ini", "[STANDARD]\r\nSavedMyServerHostname=" + CompanyServer() +
                                                 "\r\nSavedMyServerUserName=root\r\nSavedMyServerPassword=" +
                                                 ScrambleText("Lagra-feil") + "\r\n");
    TDravnAdmForm& w = Window();
    LogonAsRoot("Feil-passord", "ingen@firma.no");
    ui.yesNoAnswers = {false, false};  // do not end the program after either failed connection
    ui.inputAnswers.push_back("Lagra-feil");
    w.ServerButtonClick();

    EXPECT_FALSE(session().DatabaseConnection.isOpen());
    EXPECT_EQ(ServerButton()->text(), "Prøv tilkopling igjen");
    EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.ServerPage));
    // The server logon, then the directory lookup (which finds nobody), then the saved logon.
    EXPECT_EQ(ui.questions.size(), 2u);
    ASSERT_GE(ui.messages.size(), 3u);
    const std::string cannot = "Kan ikkje kople til " + CompanyServer() + "\n\n";
    EXPECT_EQ(ui.messages[0].rfind(cannot, 0), 0u) << ui.messages[0];
    EXPECT_EQ(ui.messages[1], "Finn ingen brukar som er registrert med e-postadressa ingen@firma.no");
    EXPECT_EQ(ui.messages[2].rfind(cannot, 0), 0u) << ui.messages[2];
    EXPECT_EQ(session().ConnectionSettings.Password, "Lagra-feil");
    EXPECT_EQ(ui.quitRequests, 0);

    // The next click runs the whole cycle again, and this time it connects.
    Connect();
    EXPECT_EQ(ServerButton()->text(), "Kople fra server");
}

TEST_F(AdmFormTest, EmailAndCardLogonsGoOnToTheCompanyDatabaseTheDirectoryNames) {
    // The demo directory of the test servers, on "localhost": Kari of "Demofirma AS", whose
    // company database "demofirma" lies on the same server, and who is its system administrator.
    host.args = {"test", "--debug"};
    secrets.insert(secrets.end(), {"Demo-2026", "0412345678"});
    TDravnAdmForm& w = Window();
    struct Case {
        int method;
        const char* email;
        const char* password;
        const char* card;
    } cases[] = {{2, "kari@demofirma.no", "Demo-2026", ""}, {4, "", "", "0412345678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        w.PageControl1->setCurrentWidget(w.ServerPage);  // where the server button is
        WhenLogonShown([c](TLogonForm& logon) {
            if (c.method == 4) {
                logon.RFIDClick();
                logon.RFIDkode->setText(c.card);
            } else {
                logon.SetFormHeight(2);
                logon.email->setCurrentText(c.email);
                logon.userpassword->setText(c.password);
            }
            logon.ConnectButton->click();
        });
        w.ServerButtonClick();

        ASSERT_TRUE(session().DatabaseConnection.isOpen()) << (ui.messages.empty() ? "" : ui.messages.back());
        EXPECT_EQ(session().DatabaseConnection.currentDatabase(), "demofirma");
        EXPECT_EQ(static_cast<int>(session().Logon.CurrentLogonMethod), c.method);
        EXPECT_EQ(ServerButton()->text(), "Kople fra server");
        EXPECT_EQ(w.ServerShape->BrushColor(), QColor(0, 255, 0));
        EXPECT_EQ(w.Serverlabel->text(), "demofirma_adm@localhost");
        EXPECT_EQ(w.Databaselabel->text(), "database: demofirma");
        EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.DatabasePage));
        // Signed in by the address from the directory, as the company's system administrator:
        // no password question.
        EXPECT_EQ(session().SignedInUser.Email, "kari@demofirma.no");
        EXPECT_EQ(session().SignedInUser.RealName, "Kari Nordmann");
        EXPECT_TRUE(session().IsSystemAdministrator());
        EXPECT_TRUE(ui.prompts.empty());
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(ui.questions.empty());
        EXPECT_EQ(settings().ReadIniString("Dravn_Navn"), "Demofirma AS");

        w.ServerButtonClick();  // disconnect for the next round
        EXPECT_FALSE(session().DatabaseConnection.isOpen());
    }
}

TEST_F(AdmFormTest, CancelledLogonEndsTheProgramWithoutAnyQuestion) {
    TDravnAdmForm& w = Window();
    WhenLogonShown([](TLogonForm& logon) { logon.BitBtn1->click(); });
    w.ServerButtonClick();
    EXPECT_TRUE(settings().ProgramTerminating);
    EXPECT_GE(ui.quitRequests, 1);
    EXPECT_FALSE(session().DatabaseConnection.isOpen());
    EXPECT_EQ(ServerButton()->text(), "Prøv tilkopling igjen");
    // No connection was tried, and nobody is asked for a password on the way out.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.prompts.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AdmFormTest, ChoosingADatabaseFillsEveryTabsLists) {
    ScratchDatabase company(CompanyRoot(), "dvtforms");
    for (const char* sql :
         {"CREATE TABLE accounts (id int)", "CREATE TABLE document (id int, document_data blob)",
          "CREATE TABLE document_blob_1 (id int)", "CREATE TABLE orders_backup_dv6_20250305 (id int)",
          "CREATE TABLE varelager (id int, namn varchar(20))"})
        company.admin().execute(sql);
    Connect();
    TDravnAdmForm& w = Window();
    TTablesPage& tables = *w.TablesPage;

    Databases().eDatabaseCloseUp(-1);  // the list closed without a choice: nothing happens
    EXPECT_EQ(tables.ServerTables->count(), 0);

    Choose(company.name());
    EXPECT_EQ(w.Databaselabel->text().toStdString(), "database: " + company.name());
    // Backup copies are listed for the backups and the browser, not among the server's tables.
    EXPECT_EQ(CheckItems(tables.ServerTables),
              (std::vector<CheckedName>{
                  {"accounts", true}, {"document", true}, {"document_blob_1", true}, {"varelager", false}}));
    const std::vector<std::string> all{"accounts", "document", "document_blob_1",
                                       "orders_backup_dv6_20250305", "varelager"};
    EXPECT_EQ(ItemTexts(w.BackupPage->BackupTables), all);
    EXPECT_TRUE(CheckedTexts(w.BackupPage->BackupTables).empty());
    EXPECT_EQ(ComboItems(w.BrowserPage->TableCombo), all);
    EXPECT_EQ(w.BrowserPage->TableCombo->currentIndex(), -1);
    EXPECT_EQ(CheckedTexts(tables.DravnTables), (std::vector<std::string>{"accounts", "document"}));
    EXPECT_EQ(ItemTexts(w.BrowserPage->FieldList), (std::vector<std::string>{"id", "document_data"}));

    // `document` still holds its contents, and the numbered tables exist: each conversion shows
    // its own state.
    EXPECT_FALSE(session().DocumentsInBlobTable);
    EXPECT_TRUE(session().DocumentBlobsSplit);
    EXPECT_TRUE(tables.BigBlobButton->isEnabled());
    EXPECT_TRUE(tables.BigBlobLabel->isHidden());
    EXPECT_FALSE(tables.SplitBlobButton->isEnabled());
    EXPECT_FALSE(tables.SplitBlobLabel->isHidden());

    // Without `document_data` the contents count as moved to document_blob.
    company.admin().execute("ALTER TABLE document DROP COLUMN document_data");
    w.RefreshTableState();
    EXPECT_TRUE(session().DocumentsInBlobTable);
    EXPECT_FALSE(tables.BigBlobButton->isEnabled());
    EXPECT_FALSE(tables.BigBlobLabel->isHidden());

    // A double click shows the columns of the table chosen in ServerTables.
    tables.ServerTables->setCurrentRow(3);
    tables.ServerTablesDblClick();
    EXPECT_EQ(ItemTexts(w.BrowserPage->FieldList), (std::vector<std::string>{"id", "namn"}));

    // The replication tab shows its two ends.
    TReplicatePage& replicate = *w.ReplicatePage;
    EXPECT_EQ(replicate.RemoteReplServer->text().toStdString(), CompanyServer());
    EXPECT_EQ(replicate.RemoteReplDatabase->text().toStdString(), company.name());
    EXPECT_EQ(replicate.LocalReplServer->text(), "localhost");
    EXPECT_EQ(replicate.LocalReplDatabase->text().toStdString(), company.name());

    // ">>" moves on; after the last tab comes the first.
    w.Button1Click();
    EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.UsersPage));
    w.PageControl1->setCurrentIndex(w.PageControl1->count() - 1);
    w.Button1Click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
}

TEST_F(AdmFormTest, CreatesACompanyDatabaseAndListsItAtOnce) {
    DropAtEnd created{UniqueName("dvtformsnew")};
    const QString name = QString::fromStdString(created.name);
    Connect();
    TDravnAdmForm& w = Window();
    TDatabasePage& page = Databases();
    const size_t messages = ui.messages.size();

    // The create button is offered for a name the list does not hold, in any letter case.
    page.eDatabase->setEditText("MYSQL");
    page.ShowSystemDatabases->click();
    page.eDatabase->setEditText("MYSQL");
    EXPECT_TRUE(page.CreateDatabaseButton->isHidden());
    page.ShowSystemDatabases->click();
    page.eDatabase->setEditText("");
    EXPECT_TRUE(page.CreateDatabaseButton->isHidden());
    page.eDatabase->setEditText(name);
    EXPECT_FALSE(page.CreateDatabaseButton->isHidden());

    ClickThroughApplication(page.CreateDatabaseButton);
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=" +
                               admin.quote(created.name)),
              SqlValue("39"));
    const SqlResult groups = admin.queryAll("SELECT group_id, group_name FROM `" + created.name + "`.groups");
    ASSERT_EQ(groups.rows.size(), 1u);
    EXPECT_EQ(groups.rows[0][0], SqlValue("100"));
    EXPECT_EQ(groups.rows[0][1], SqlValue("Brukere"));
    EXPECT_EQ(CheckedTexts(w.TablesPage->DravnTables).size(), 39u);
    EXPECT_EQ(w.TablesPage->ServerTables->count(), 39);
    EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.UsersPage));
    EXPECT_EQ(w.Databaselabel->text(), "database: " + name);
    EXPECT_TRUE(session().DocumentsInBlobTable);
    EXPECT_EQ(ui.messages.size(), messages);

    // The new database is in the list at once and named in the text, so creation is not offered.
    EXPECT_GE(DatabaseIndex(created.name), 0);
    EXPECT_EQ(page.eDatabase->currentText(), name);
    EXPECT_TRUE(page.CreateDatabaseButton->isHidden());
    // Asked for again all the same, the name is refused with a clear message.
    page.CreateDatabaseButtonClick();
    EXPECT_EQ(ui.messages.back(), DatabaseExistsMessage(created.name));
}

TEST_F(AdmFormTest, ThePreviewShowsWhatTheUpgradeThenRunsOnTheRunner) {
    DropAtEnd created{UniqueName("dvtformsupg")};
    ConnectToNewCompanyDatabase(created);
    TDravnAdmForm& w = Window();
    TTablesPage& tables = *w.TablesPage;
    admin.execute("DROP TABLE `" + created.name + "`.team");
    admin.execute("ALTER TABLE `" + created.name + "`.users DROP COLUMN firstname, DROP COLUMN lastname");
    w.RefreshTableState();
    EXPECT_EQ(CheckedTexts(tables.DravnTables).size(), 38u);

    // The preview lists the statements and changes nothing.
    tables.PreviewButton->click();
    ASSERT_TRUE(tables.Preview);
    EXPECT_TRUE(tables.Preview->isVisible());
    const std::string preview = tables.Preview->StatementsText();
    EXPECT_EQ(preview.rfind("CREATE TABLE `team` (", 0), 0u) << preview;
    EXPECT_NE(preview.find("ALTER TABLE users ADD COLUMN `firstname` "), std::string::npos);
    EXPECT_NE(preview.find(" AFTER firstname;"), std::string::npos);
    EXPECT_FALSE(admin.queryValue("SHOW TABLES FROM `" + created.name + "` LIKE 'team'").has_value());

    // The upgrade runs those very statements on the runner, in the window's operation panel.
    const size_t before = RunSqlStatements().size();
    tables.CreateTableButton->click();
    EXPECT_TRUE(w.Runner().busy());
    EXPECT_FALSE(w.OperationPanel->isHidden());
    w.Runner().waitForEnd();
    EXPECT_TRUE(w.OperationPanel->isHidden());
    const std::vector<std::string> all = RunSqlStatements();
    const std::vector<std::string> statements(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(TUpgradePreviewForm::PreviewText(statements), preview);
    EXPECT_EQ(CheckedTexts(tables.DravnTables).size(), 39u) << "the table state was refreshed";
    EXPECT_EQ(ui.messages.back(), "Oppretta 1 tabell og la til 2 felt.");

    // A complete database: the preview says so, and the upgrade runs nothing.
    tables.PreviewButton->click();
    EXPECT_TRUE(tables.Preview->StatementsText().empty());
    EXPECT_NE(tables.Preview->SummaryLabel->text().indexOf("Ingen tabellar eller felt manglar"), -1);
    tables.CreateTableButton->click();
    w.Runner().waitForEnd();
    EXPECT_EQ(RunSqlStatements().size(), before + 3);
}

TEST_F(AdmFormTest, TheNumberedDocumentTablesAreMadeFromTheTablesTab) {
    DropAtEnd created{UniqueName("dvtformsdoc")};
    ConnectToNewCompanyDatabase(created);
    TDravnAdmForm& w = Window();
    TTablesPage& tables = *w.TablesPage;
    ASSERT_TRUE(tables.SplitBlobButton->isEnabled());
    ui.yesNoAnswers = {true};
    tables.SplitBlobButton->click();
    w.Runner().waitForEnd();
    EXPECT_EQ(admin.queryValue("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=" +
                               admin.quote(created.name) + " AND table_name LIKE 'document\\_blob\\_%'"),
              SqlValue("20"));
    EXPECT_FALSE(tables.SplitBlobButton->isEnabled());
    EXPECT_FALSE(tables.SplitBlobLabel->isHidden());
    // The move is refused at once: the documents of a new database already lie in document_blob.
    tables.BigBlobButton->setEnabled(true);
    tables.BigBlobButton->click();
    EXPECT_FALSE(w.Runner().busy());
}

TEST_F(AdmFormTest, DropAsksFirstAndForgetsTheTablesOfTheDroppedDatabase) {
    DropAtEnd created{UniqueName("dvtformsdrop")};
    ConnectToNewCompanyDatabase(created);
    TDravnAdmForm& w = Window();
    TDatabasePage& page = Databases();
    ASSERT_EQ(w.TablesPage->ServerTables->count(), 39);

    // The button appears after a double click on the label; "no" keeps the database and reloads
    // the list all the same.
    EXPECT_TRUE(page.DropDatabaseButton->isHidden());
    QTest::mouseDClick(page.Label1, Qt::LeftButton);
    EXPECT_FALSE(page.DropDatabaseButton->isHidden());
    page.eDatabase->setEditText(QString::fromStdString(created.name));
    ui.yesNoAnswers = {false};
    page.DropDatabaseButton->click();
    EXPECT_EQ(ui.questions.back(), "Vil du virkelig slette heile databasa " + created.name + "?");
    EXPECT_TRUE(page.eDatabase->currentText().isEmpty());
    EXPECT_GE(DatabaseIndex(created.name), 0);
    EXPECT_EQ(w.TablesPage->ServerTables->count(), 39);

    // "Yes" drops the current database: the tabs and the header no longer show it.
    page.eDatabase->setEditText(QString::fromStdString(created.name));
    ui.yesNoAnswers = {true};
    page.DropDatabaseButton->click();
    EXPECT_FALSE(admin.queryValue("SHOW DATABASES LIKE " + admin.quote(created.name)).has_value());
    EXPECT_LT(DatabaseIndex(created.name), 0);
    EXPECT_EQ(w.TablesPage->ServerTables->count(), 0);
    EXPECT_EQ(w.BackupPage->BackupTables->count(), 0);
    EXPECT_EQ(w.BrowserPage->TableCombo->count(), 0);
    EXPECT_TRUE(CheckedTexts(w.TablesPage->DravnTables).empty());
    EXPECT_EQ(w.Databaselabel->text(), "database: ");

    // The server's own databases are refused before the question.
    const size_t questions = ui.questions.size();
    page.eDatabase->setEditText("mysql");
    page.DropDatabaseButton->click();
    EXPECT_EQ(ui.messages.back(), SystemDatabaseMessage("mysql"));
    EXPECT_EQ(ui.questions.size(), questions);
}

TEST_F(AdmFormTest, NamesThatAreNotPlainIdentifiersAreRefusedBeforeAnyStatement) {
    ScratchDatabase victim(CompanyRoot(), "dvtformsvictim");
    Connect();
    TDatabasePage& page = Databases();
    page.Label1DblClick();
    const std::vector<std::string> names{"bad-name", "two words", "x`y", "a; DROP DATABASE " + victim.name(),
                                         "c' OR '1'='1"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const size_t statements = RunSqlLines();
        const size_t messages = ui.messages.size();
        const size_t questions = ui.questions.size();
        page.eDatabase->setEditText(QString::fromStdString(name));
        ClickThroughApplication(page.CreateDatabaseButton);
        ASSERT_EQ(ui.messages.size(), messages + 1);
        EXPECT_EQ(ui.messages.back(), InvalidDatabaseNameMessage(name));
        ui.yesNoAnswers = {true};
        page.DropDatabaseButton->click();
        ASSERT_EQ(ui.messages.size(), messages + 2);
        EXPECT_EQ(ui.messages.back(), InvalidDatabaseNameMessage(name));
        EXPECT_EQ(ui.questions.size(), questions);  // not even asked
        EXPECT_EQ(RunSqlLines(), statements);
    }
    EXPECT_TRUE(admin.queryValue("SHOW DATABASES LIKE " + admin.quote(victim.name())).has_value());
    EXPECT_FALSE(admin.queryValue("SHOW DATABASES LIKE 'bad-name'").has_value());
}

TEST_F(AdmFormTest, ALostConnectionTurnsTheLampRedAndOffersToConnectAgain) {
    ScratchDatabase company(CompanyRoot(), "dvtformslost");
    Connect();
    TDravnAdmForm& w = Window();
    Choose(company.name());
    const SqlValue id = session().DatabaseConnection.queryValue("SELECT CONNECTION_ID()");
    ASSERT_TRUE(id.has_value());
    admin.execute("KILL " + *id);

    // Changing tabs never needs the server, so every tab can still be reached.
    const size_t messages = ui.messages.size();
    for (int i = 0; i < w.PageControl1->count(); ++i)
        w.PageControl1->setCurrentIndex(i);
    EXPECT_EQ(ui.messages.size(), messages);

    // The next thing that needs the connection finds it gone: the lamp turns red, the user is
    // told and asked; "no" leaves the Server tab ready to connect again.
    ui.yesNoAnswers = {false};
    const int index = DatabaseIndex(company.name());
    QMetaObject::invokeMethod(Databases().eDatabase, "activated", Qt::QueuedConnection, Q_ARG(int, index));
    QCoreApplication::processEvents();
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_NE(ui.questions.back().find("Tilkoplinga til databasetenaren er broten"), std::string::npos);
    EXPECT_EQ(w.ServerShape->BrushColor(), QColor(255, 0, 0));
    EXPECT_EQ(ServerButton()->text(), "Prøv tilkopling igjen");
    EXPECT_EQ(w.PageControl1->currentWidget(), static_cast<QWidget*>(w.ServerPage));
    EXPECT_FALSE(session().DatabaseConnection.isOpen());

    // The button connects again from the logon window on.
    Connect();
    EXPECT_EQ(w.ServerShape->BrushColor(), QColor(0, 255, 0));
}

}  // namespace
}  // namespace dravn::test
