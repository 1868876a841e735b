// The tab "Replikering" against the test servers: the ends shown, "Replikér dokument", a run on the
// window's runner with the page's own progress and "Avbryt", and the summary per table.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "forms/replicate_page.h"
#include "schema/catalogue.h"
#include "support/main_window_fixture.h"

namespace dravn::test {
namespace {

using ReplicatePageTest = MainWindowTest;

TEST_F(ReplicatePageTest, RunsOnTheRunnerWithItsOwnProgressAndShowsTheSummaryPerTable) {
    ScratchDatabase company(CompanyRoot(), "dvtformsrepl");
    company.admin().executeScript(SchemaScript().text());
    company.admin().execute("INSERT INTO accounts (id, updated) VALUES (1, '2024-01-01'), (2, '2024-01-01')");
    struct DropLocal {
        std::string name;
        ~DropLocal() {
            SqlConnection c;
            c.open(WorkstationRoot());
            c.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name));
        }
    } dropLocal{company.name()};

    TReplicatePage& page = *Window().ReplicatePage;
    EXPECT_FALSE(page.ReplicateButton->isEnabled());
    ConnectTo(company.name());
    Enter(&page);
    EXPECT_TRUE(page.ReplicateButton->isEnabled());
    EXPECT_EQ(page.LocalReplDatabase->text().toStdString(), company.name());
    const SqlValue zone = session().DatabaseConnection.queryValue("SELECT @@session.time_zone");

    // Ticking "Replikér dokument" says what it costs; unticking says nothing.
    page.ReplBlob->click();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), kReplBlobMessage);
    const size_t messages = ui.messages.size();
    page.ReplBlob->click();
    EXPECT_EQ(ui.messages.size(), messages);

    // The local database is missing: named, created when the answer is yes, then replicated on the
    // runner, shown in the page's own panel rather than the window's.
    ui.localPasswordAnswers = {RootPassword()};
    ui.yesNoAnswers = {true};
    page.ReplicateButton->click();
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.questions[0].starts_with("Databasen " + company.name() + " finst ikkje"))
        << ui.questions[0];
    EXPECT_TRUE(Window().Runner().busy());
    EXPECT_FALSE(page.ProgressPanel->isHidden());
    EXPECT_TRUE(Window().OperationPanel->isHidden());
    Window().Runner().waitForEnd();
    EXPECT_TRUE(page.ProgressPanel->isHidden());
    EXPECT_TRUE(
        ui.messages.back().starts_with("Replikerte 38 av 38 tabellar til den lokale serveren: 2 nye rader"))
        << ui.messages.back();
    ASSERT_FALSE(page.ReplSummary->isHidden());
    // The tables where there were rows: accounts, and groups with the local database's first group.
    ASSERT_EQ(page.ReplSummary->rowCount(), 2);
    std::vector<std::string> accounts;
    for (int column = 0; column < 5; ++column)
        accounts.push_back(page.ReplSummary->item(0, column)->text().toStdString());
    EXPECT_EQ(accounts, (std::vector<std::string>{"accounts", "2", "0", "0", "0"}));
    EXPECT_EQ(session().DatabaseConnection.queryValue("SELECT @@session.time_zone"), zone)
        << "the window's connection keeps its time zone";

    // "Avbryt" right after the start stops the run at its next table.
    ui.localPasswordAnswers = {RootPassword()};
    page.ReplicateButton->click();
    ASSERT_TRUE(Window().Runner().busy());
    page.CancelButton->click();
    EXPECT_FALSE(page.CancelButton->isEnabled());
    Window().Runner().waitForEnd();
    EXPECT_TRUE(ui.messages.back().starts_with("Replikeringa vart avbroten.")) << ui.messages.back();
    EXPECT_TRUE(page.ReplSummary->isHidden());
}

}  // namespace
}  // namespace dravn::test
