// The tab "Brukarar" against the company test server: the grid with its columns and gray rows,
// the button panel shown exactly when there are rows, and creating, deactivating and activating
// users through the buttons.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "console/user_accounts.h"
#include "forms/tables_page.h"
#include "forms/users_page.h"
#include "schema/catalogue.h"
#include "support/main_window_fixture.h"

namespace dravn::test {
namespace {

const QColor kGray(128, 128, 128);
const QColor kBlack(0, 0, 0);

class UsersPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        company = std::make_unique<ScratchDatabase>(CompanyRoot(), "dvtusers");
    }
    void CreateUsersTable() { company->admin().execute(SchemaScript().tableStatement("users")); }
    TUsersPage& Page() { return *Window().UsersPage; }
    std::vector<std::string> GridRow(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < Page().DBGrid2->columnCount(); ++c)
            cells.push_back(Page().DBGrid2->item(row, c)->text().toStdString());
        return cells;
    }
    std::vector<QColor> RowColours(int row) {
        std::vector<QColor> colours;
        for (int c = 0; c < Page().DBGrid2->columnCount(); ++c)
            colours.push_back(Page().DBGrid2->item(row, c)->foreground().color());
        return colours;
    }
    SqlRow UserRow(const std::string& columns, const std::string& where) {
        return company->admin().queryAll("SELECT " + columns + " FROM users WHERE " + where).rows.at(0);
    }

    std::unique_ptr<ScratchDatabase> company;
};

TEST_F(UsersPageTest, TheGridShowsTheUsersWithInactiveOnesGrayAndThePanelOnlyWithRows) {
    // Without a table `users` the grid stays closed and the panel hidden; creating fails at the
    // INSERT with the server's message.
    ConnectTo(company->name());
    Enter(&Page());
    EXPECT_FALSE(Page().UserQueryOpen());
    EXPECT_EQ(Page().DBGrid2->rowCount(), 0);
    EXPECT_TRUE(Page().UserButtonPanel->isHidden());
    EXPECT_TRUE(Page().CreateUserButton->isEnabled());
    ClickThroughApplication(Page().CreateUserButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("users"), std::string::npos) << ui.messages[0];

    // An empty table: the query is open, the panel still hidden.
    CreateUsersTable();
    Window().RefreshTableState();
    Enter(Window().TablesPage);
    Enter(&Page());
    EXPECT_TRUE(Page().UserQueryOpen());
    EXPECT_TRUE(Page().UserButtonPanel->isHidden());

    company->admin().execute(
        "INSERT INTO users (realname, email, initials, mobilephone, username, defaultgroup, logoncount, "
        "activ) VALUES ('Berit Ås', 'berit@firma.no', 'BÅ', '91234567', 'berit', 100, 12, 1),"
        "('Anne Li', 'anne@firma.no', 'AL', NULL, 'anne', 147, 3, 0),"
        "('Cato Berg', 'cato@firma.no', 'CB', '', 'cato_med_eit_langt_brukarnamn', 100, 0, NULL)");
    Enter(Window().TablesPage);
    EXPECT_FALSE(Page().UserQueryOpen()) << "leaving the tab closes the query";
    EXPECT_EQ(Page().DBGrid2->rowCount(), 0);
    Enter(&Page());

    QTableWidget* grid = Page().DBGrid2;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_FALSE(Page().UserButtonPanel->isHidden());
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles,
              (QStringList{"navn", "epost", "initialer", "mobil", "brukernavn", "gruppe", "pålogginger"}));
    EXPECT_EQ(GridRow(0),
              (std::vector<std::string>{"Anne Li", "anne@firma.no", "AL", "", "anne", "147", "3"}));
    EXPECT_EQ(GridRow(1), (std::vector<std::string>{"Berit Ås", "berit@firma.no", "BÅ", "91234567", "berit",
                                                    "100", "12"}));
    EXPECT_EQ(GridRow(2).at(4), "cato_med_eit_langt_brukarnamn");
    // activ 0 and NULL are gray in every column, activ 1 black.
    EXPECT_EQ(RowColours(0), std::vector<QColor>(7, kGray));
    EXPECT_EQ(RowColours(1), std::vector<QColor>(7, kBlack));
    EXPECT_EQ(RowColours(2), std::vector<QColor>(7, kGray));

    // Whole rows are selected, nothing is edited, and no title is cut.
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    for (int c = 0; c + 1 < grid->columnCount(); ++c)
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
    EXPECT_GE(grid->columnWidth(4), grid->fontMetrics().horizontalAdvance("cato_med_eit_langt_brukarnamn"));
}

TEST_F(UsersPageTest, CreatesDeactivatesAndActivatesThroughTheButtons) {
    CreateUsersTable();
    company->admin().execute(
        "INSERT INTO users (realname, username, activ, defaultgroup) VALUES ('Åse', 'ase', 1, 100)");
    ConnectTo(company->name());
    Enter(&Page());
    ASSERT_EQ(Page().DBGrid2->rowCount(), 1);

    // The texts reach the row exactly as typed; the password never reaches the log.
    const std::string password = "Hemm'eleg\\1";
    secrets.push_back(password);
    struct Field {
        QLineEdit* edit;
        std::string text;
    };
    const Field fields[] = {{Page().eRealname, "Liam O'Brien"},
                            {Page().eEmail, "liam.o'brien@firma.no"},
                            {Page().eInitials, "LO\\B"},
                            {Page().eUser, "o'brien"},
                            {Page().ePasswd, password}};
    for (const Field& f : fields)
        f.edit->setText(QString::fromStdString(f.text));
    Page().CreateUserButton->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(
        UserRow("realname, email, initials, username, passwd, defaultgroup, activ", "username='o\\'brien'"),
        (SqlRow{"Liam O'Brien", "liam.o'brien@firma.no", "LO\\B", "o'brien", password, "100", "1"}));
    // The fields are emptied for the next user, and a line says who was created.
    for (const Field& f : fields)
        EXPECT_TRUE(f.edit->text().isEmpty()) << f.text;
    EXPECT_EQ(Page().CreatedLabel->text(), "Brukaren «o'brien» (Liam O'Brien) er oppretta.");

    // The grid is read again with the new user selected.
    QTableWidget* grid = Page().DBGrid2;
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(GridRow(0).at(0), "Liam O'Brien");
    const std::string id = *UserRow("id", "username='o\\'brien'")[0];
    EXPECT_EQ(Page().RowId(0), std::stoll(id));

    // Deactivate and activate the selected user; the other user stays as it was.
    const std::string rights = FullRightsParameter(Window().DravnTables());
    struct Step {
        QPushButton* button;
        SqlRow row;  // defaultgroup, activ, parameter
        QColor colour;
    };
    const Step steps[] = {{Page().Button2, {"147", "0", ""}, kGray},
                          {Page().Button3, {"100", "1", rights}, kBlack}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button->text().toStdString());
        step.button->click();
        EXPECT_EQ(UserRow("defaultgroup, activ, parameter", "id=" + id), step.row);
        EXPECT_EQ(GridRow(0).at(5), *step.row[0]);
        EXPECT_EQ(RowColours(0), std::vector<QColor>(7, step.colour));
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(UserRow("defaultgroup, activ", "username='ase'"), (SqlRow{"100", "1"}));
    }
    EXPECT_TRUE(ui.messages.empty());

    // A user name the sign-in would take for one already there (case and trailing spaces do not
    // count) is refused before anything is written; the fields keep what was typed.
    Page().eRealname->setText("Andre");
    Page().eUser->setText("O'BRIEN  ");
    Page().ePasswd->setText("pw");
    Page().CreateUserButton->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Brukarnamnet «O'BRIEN  » finst alt"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(company->admin().queryValue("SELECT COUNT(*) FROM users"), "2");
    EXPECT_EQ(Page().eUser->text(), "O'BRIEN  ");
    EXPECT_EQ(Page().ePasswd->text(), "pw");
    EXPECT_TRUE(Page().CreatedLabel->text().isEmpty());
    ui.messages.clear();
}

// Staff who sign on by e-mail only have no user name: several such users may be created.
TEST_F(UsersPageTest, SeveralUsersWithoutAUserName) {
    CreateUsersTable();
    ConnectTo(company->name());
    Enter(&Page());
    for (const char* name : {"Eva", "Finn", "Gro"}) {
        Page().eRealname->setText(name);
        Page().eUser->setText(name[0] == 'G' ? "  " : "");
        Page().CreateUserButton->click();
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    EXPECT_EQ(company->admin().queryValue("SELECT COUNT(*) FROM users"), "3");
    // The last one created is selected in the grid.
    ASSERT_GE(Page().DBGrid2->currentRow(), 0);
    EXPECT_EQ(GridRow(Page().DBGrid2->currentRow()).at(0), "Gro");
}

}  // namespace
}  // namespace dravn::test
