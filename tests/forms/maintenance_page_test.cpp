// The tab "Vedlikehald" against the company test server: optimize and check run on the window's
// runner and fill the report grid, "Avbryt" in the window's operation panel stops between tables,
// and a repair text that is not a table name is refused before anything is sent.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "console/maintenance.h"
#include "console/table_state.h"
#include "forms/maintenance_page.h"
#include "forms/tables_page.h"
#include "support/main_window_fixture.h"
#include "windows/widget_kit.h"

namespace dravn::test {
namespace {

// Each test gets a fresh scratch company database holding these tables and the view, connects the
// window to it and enters the maintenance tab before the test body runs.
class MaintenancePageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first because Window(), ConnectTo and Enter below all rely on it.
        MainWindowTest::SetUp();
        company = std::make_unique<ScratchDatabase>(CompanyRoot(), "dvtmaint");
        // The tests' counts rest on this schema: four tables plus one view give five names, and
        // four remain with the blob option on. Accounts gets two rows so the repair report has
        // data, and orders is the one InnoDB table, which the cancel test locks.
        for (const char* statement :
             {"CREATE TABLE accounts (id int primary key, t text) ENGINE=MyISAM",
              "CREATE TABLE document_blob (id int primary key, b mediumblob) ENGINE=MyISAM",
              "CREATE TABLE orders (id int primary key) ENGINE=InnoDB",
              "CREATE TABLE users (id int primary key, name varchar(20)) ENGINE=MyISAM",
              "CREATE VIEW active_users AS SELECT * FROM users",
              "INSERT INTO accounts VALUES (1,'a'),(2,'b')"})
            company->admin().execute(statement);
        // The database is made before connecting, so the table lists the tests read already name
        // these tables.
        ConnectTo(company->name());
        Enter(&Page());
    }
    TMaintenancePage& Page() { return *Window().MaintenancePage; }

    // Every cell is read as text, row by row, into the same SqlRow shape that SingleStatement
    // returns, so the two compare directly with EXPECT_EQ.
    std::vector<SqlRow> Grid() {
        std::vector<SqlRow> rows;
        QTableWidget* grid = Page().StringGrid1;
        for (int r = 0; r < grid->rowCount(); ++r) {
            SqlRow row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row.push_back(grid->item(r, c)->text().toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    // What one statement over the tables reports.
    std::vector<SqlRow> SingleStatement(const std::string& verb, const std::string& tables) {
        // The statement runs on the admin connection rather than the window's, and NULL values
        // become empty strings so the rows match the grid's cell texts.
        std::vector<SqlRow> rows = company->admin().queryAll(verb + " " + tables).rows;
        for (SqlRow& row : rows)
            for (SqlValue& value : row)
                value = value.value_or("");
        return rows;
    }

    // The names are joined with a comma and no space; for example {"a","b"} gives "a,b", and an
    // empty vector gives "".
    static std::string Join(const std::vector<std::string>& tables) {
        std::string list;
        for (const std::string& t : tables)
            list += (list.empty() ? "" : ",") + t;
        return list;
    }

    std::unique_ptr<ScratchDatabase> company;
};

TEST_F(MaintenancePageTest, OptimizeAndCheckShowTheServersReportAndRefreshTheTables) {
    struct Case {
        QPushButton* button;
        bool noBlobOpt;
        const char* verb;
    };
    const Case cases[] = {
        {Page().SpeedButton4, true, "CHECK TABLE"},
        {Page().SpeedButton4, false, "CHECK TABLE"},
        {Page().SpeedButton2, false, "OPTIMIZE TABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + (c.noBlobOpt ? " without blobs" : ""));
        // A table made meanwhile appears in the table lists once the run has ended.
        const std::vector<std::string> tables =
            MaintenanceTables(ItemTexts(Window().TablesPage->ServerTables), c.noBlobOpt);
        // The expected count is four with the blob option on and five with it off.
        EXPECT_EQ(tables.size(), c.noBlobOpt ? 4u : 5u);
        const std::string list = Join(tables);
        // A table reports the same every time once it was optimized.
        SingleStatement(c.verb, list);
        // The new table is made after `list` was built, so it is left out of the expected report,
        // yet it must still show in ServerTables after the run.
        const std::string added = UniqueName("ny");
        company->admin().execute("CREATE TABLE " + added + " (id int)");
        Page().NoBlobOpt->setChecked(c.noBlobOpt);
        c.button->click();
        // The click only starts the run on the runner, so the runner is still busy when click()
        // returns.
        EXPECT_TRUE(Window().Runner().busy());
        Window().Runner().waitForEnd();
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        EXPECT_EQ(Grid(), SingleStatement(c.verb, list));
        EXPECT_TRUE(ListContains(ItemTexts(Window().TablesPage->ServerTables), added));
        // Dropping and refreshing gives the next case the same table set; without this, its
        // expected count would be one too high.
        company->admin().execute("DROP TABLE " + added);
        Window().RefreshTableState();
    }
    QTableWidget* grid = Page().StringGrid1;
    // The grid layout is checked once, after the last case has filled it.
    ASSERT_EQ(grid->columnCount(), 4);
    const int widths[] = {300, 150, 150, 900};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c]);
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Msg_text");
    // The window's operation panel is hidden again once every run has ended.
    EXPECT_TRUE(Window().OperationPanel->isHidden());
}

TEST_F(MaintenancePageTest, AvbrytStopsBetweenTablesAndKeepsTheReportSoFar) {
    // orders is held by a lock, so the check waits there; the tables before it are reported
    // already.
    std::vector<std::string> tables = MaintenanceTables(ItemTexts(Window().TablesPage->ServerTables), true);
    // The list is cut to end at orders. Orders may be neither first nor last, so at least one
    // table is reported before it and at least one is skipped after it. For example, [accounts,
    // orders, users] becomes [accounts, orders].
    const auto orders = std::find(tables.begin(), tables.end(), "orders");
    ASSERT_TRUE(orders != tables.begin() && orders + 1 != tables.end());
    tables.erase(orders + 1, tables.end());
    // The admin connection holds the write lock, so the page's check blocks on orders until UNLOCK
    // TABLES.
    company->admin().execute("LOCK TABLES orders WRITE");
    Page().NoBlobOpt->setChecked(true);
    Page().SpeedButton4->click();
    TOperationPanel& panel = *Window().OperationPanel;
    ASSERT_TRUE(WaitUntil([&] { return panel.StepLabel->text().endsWith(": orders"); }));
    EXPECT_FALSE(panel.isHidden());
    // Orders is the last name in the cut list, so its step number is the cut list's size.
    EXPECT_EQ(panel.StepLabel->text().toStdString(),
              "Tabell " + std::to_string(tables.size()) + " av 4: orders");
    ASSERT_TRUE(WaitUntil([&] { return Page().StringGrid1->rowCount() > 0; }));
    // The grid's last row is the table just before orders, prefixed with the database name.
    EXPECT_EQ(Grid().back().at(0), company->name() + "." + tables[tables.size() - 2]);

    // A second run is refused while this one goes on; the grid keeps following this one.
    Page().SpeedButton2->click();
    EXPECT_EQ(ui.messages, std::vector<std::string>{kOperationRunningMessage});

    // Cancel is pressed while the check is still blocked on orders. The unlock then lets orders
    // finish, and the run stops before the next table, so the report covers the cut list exactly.
    panel.CancelButton->click();
    company->admin().execute("UNLOCK TABLES");
    Window().Runner().waitForEnd();
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(Grid(), SingleStatement("CHECK TABLE", Join(tables)));
    // Told how far the report goes, and nothing more.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{
                               kOperationRunningMessage,
                               "Rapporten gjeld " + std::to_string(tables.size()) + " av 4 tabellar."}));
}

TEST_F(MaintenancePageTest, RepairRefusesAnythingButATableNameWithOneOption) {
    // A check run fills the grid first; the assert keeps the later comparison from passing
    // trivially on an empty grid.
    Page().SpeedButton4->click();
    Window().Runner().waitForEnd();
    const std::vector<SqlRow> before = Grid();
    ASSERT_FALSE(before.empty());

    // The texts are an extra statement, two tables, an option the page does not accept, and an
    // empty text.
    for (const std::string typed : {"accounts; DROP TABLE users", "accounts,users", "accounts FAST", ""}) {
        SCOPED_TRACE(typed);
        ui.messages.clear();
        Page().eRepairTable->setText(QString::fromStdString(typed));
        Page().SpeedButton5->click();
        // A refused text never reaches the runner, so nothing is running right after the click.
        EXPECT_FALSE(Window().Runner().busy());
        EXPECT_EQ(ui.messages, std::vector<std::string>{InvalidRepairTextMessage(typed)});
        EXPECT_EQ(Grid(), before);
    }
    // Users still exists, so the extra DROP in the first text was never sent.
    EXPECT_TRUE(company->admin().queryValue("SHOW TABLES LIKE 'users'").has_value());

    ui.messages.clear();
    // The lower-case option is accepted and gives the same report as the upper-case statement.
    Page().eRepairTable->setText("accounts quick");
    Page().SpeedButton5->click();
    Window().Runner().waitForEnd();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Grid(), SingleStatement("REPAIR TABLE", "accounts QUICK"));
}

}  // namespace
}  // namespace dravn::test
