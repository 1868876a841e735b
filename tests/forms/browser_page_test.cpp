// The tab "Datatabell" of the main window against the company test server: the SELECT that the
// ticks, the condition and "Oppdater" build, the column upgrade of one table, editing through the
// grid and the navigator, the read-only cases, a refused condition and the contents viewer.
#include "forms/browser_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "forms/blob_view_form.h"
#include "forms/browser_model.h"
#include "schema/catalogue.h"
#include "support/main_window_fixture.h"
#include "windows/widget_kit.h"

namespace dravn::test {
namespace {

class BrowserPageTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped())
            return;
        scratch = std::make_unique<ScratchDatabase>(CompanyRoot(), "dvt_page");
    }

    // The page, with the table state of the scratch database (read when first asked for).
    TBrowserPage& Page() {
        if (!window)
            ConnectTo(scratch->name());
        return *Window().BrowserPage;
    }
    void Choose(const std::string& table) {
        const int index = Page().TableCombo->findText(QString::fromStdString(table));
        ASSERT_GE(index, 0) << table << " is not listed";
        Page().TableComboCloseUp(index);
    }
    // A click on the field's check box, as the user gives it.
    void Tick(int item) {
        QListWidgetItem* field = Page().FieldList->item(item);
        field->setCheckState(field->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    void Click(NavigatorButton button) { Page().DBNavigator1->Button(button)->click(); }
    BrowserModel& Model() { return *Page().Model(); }
    QModelIndex Cell(int row, int column) { return Model().index(row, column); }
    SqlConnection& db() { return scratch->admin(); }

    // The grid's open editor (closed ones are hidden until they are deleted).
    QLineEdit* Editor() {
        for (QLineEdit* e : Page().DBGrid1->viewport()->findChildren<QLineEdit*>())
            if (!e->isHidden())
                return e;
        return nullptr;
    }
    // Opens the grid's editor on the cell and types the text into it.
    void Type(int row, int column, const QString& text) {
        TDBGrid* grid = Page().DBGrid1;
        grid->setCurrentIndex(Cell(row, column));
        grid->edit(Cell(row, column));
        QLineEdit* editor = Editor();
        ASSERT_TRUE(editor);
        editor->setText(text);
    }

    std::unique_ptr<ScratchDatabase> scratch;
};

TEST_F(BrowserPageTest, TicksAndOppdaterBuildTheSelect) {
    db().execute("CREATE TABLE users (id INT NOT NULL PRIMARY KEY, realname VARCHAR(40), email TEXT)");
    db().execute("INSERT INTO users VALUES (1, 'Ola', REPEAT('o', 300)), (2, 'Kari', 'k'), (3, 'Per', 'p')");
    db().execute("CREATE TABLE other (id INT NOT NULL PRIMARY KEY, v INT, created DATE)");
    TBrowserPage& page = Page();

    // Choosing a table ticks its first field and shows that column.
    page.WhereEdit->setText("id = 7");
    Choose("users");
    EXPECT_EQ(page.WhereEdit->text(), "");
    EXPECT_EQ(page.GridSelectText(), "SELECT id FROM users");
    EXPECT_EQ(page.SelectEdit->text(), "id");
    EXPECT_EQ(Model().rowCount(), 3);

    // Each tick runs the query at once; the condition stays through the ticks.
    page.WhereEdit->setText("id > 1");
    struct Case {
        int item;
        const char* select;
    } cases[] = {
        {1, "SELECT id,realname FROM users WHERE id > 1"},
        {2, "SELECT * FROM users WHERE id > 1"},  // every field ticked
        {0, "SELECT realname,email FROM users WHERE id > 1"},
        {1, "SELECT email FROM users WHERE id > 1"},
        {2, "SELECT * FROM users WHERE id > 1"},  // the last tick gone: all ticked again
    };
    for (const Case& c : cases) {
        Tick(c.item);
        EXPECT_EQ(page.GridSelectText(), c.select) << "after the tick of item " << c.item;
        EXPECT_EQ(page.SelectEdit->text(), QString(c.select).section(' ', 1, 1));
    }
    EXPECT_EQ(CheckedTexts(page.FieldList), (std::vector<std::string>{"id", "realname", "email"}));
    EXPECT_EQ(Model().rowCount(), 2);

    // Titles are the column names; widths follow the rows, within limits.
    page.WhereEdit->clear();
    page.SpeedButton1->click();
    EXPECT_EQ(page.GridSelectText(), "SELECT * FROM users");
    EXPECT_EQ(Model().headerData(2, Qt::Horizontal).toString(), "email");
    EXPECT_EQ(page.DBGrid1->columnWidth(2), 320);
    EXPECT_GE(page.DBGrid1->columnWidth(0), 40);
    EXPECT_LT(page.DBGrid1->columnWidth(0), 100);
    // A width the user gives stays through a refresh.
    page.DBGrid1->horizontalHeader()->resizeSection(1, 200);
    Click(NavigatorButton::Refresh);
    EXPECT_EQ(page.DBGrid1->columnWidth(1), 200);
    EXPECT_EQ(page.DBGrid1->columnWidth(2), 320);

    // A name typed into the table box, not chosen from the list, is queried as typed, with its
    // own fields in the list as if it had been chosen (not the fields ticked for the table before).
    Choose("other");
    Tick(2);
    EXPECT_EQ(page.GridSelectText(), "SELECT id,created FROM other");
    page.TableCombo->setEditText("users");
    page.SpeedButton1->click();
    EXPECT_EQ(page.GridSelectText(), "SELECT id FROM users");
    EXPECT_EQ(ItemTexts(page.FieldList), (std::vector<std::string>{"id", "realname", "email"}));
    EXPECT_EQ(CheckedTexts(page.FieldList), (std::vector<std::string>{"id"}));
    EXPECT_EQ(Model().rowCount(), 3);
    // The list is then that table's own: ticks and "Oppdater" keep it.
    Tick(1);
    page.SpeedButton1->click();
    EXPECT_EQ(page.GridSelectText(), "SELECT id,realname FROM users");
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// Logged on straight into a database (the Database tab never used): the grid reads that database.
TEST_F(BrowserPageTest, DatabaseOfTheLogonWithoutAChoice) {
    db().execute("CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name VARCHAR(20))");
    db().execute("INSERT INTO items VALUES (1, 'a'), (2, 'b')");
    Session& s = session();
    s.ConnectionSettings.Server = CompanyServer();
    s.ConnectionSettings.User = "root";
    s.ConnectionSettings.Password = RootPassword();
    s.ConnectionSettings.Database = scratch->name();
    ASSERT_TRUE(s.iConnect());
    TBrowserPage& page = *Window().BrowserPage;
    page.TableCombo->setEditText("items");
    page.SpeedButton1->click();
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    ASSERT_TRUE(page.Model());
    EXPECT_EQ(Model().rowCount(), 2);
}

TEST_F(BrowserPageTest, ColumnUpgradeOfTheChosenTable) {
    db().execute(SchemaScript().tableStatement("team"));
    db().execute("ALTER TABLE team DROP COLUMN title");
    TBrowserPage& page = Page();

    // Offered exactly while the table box has text.
    EXPECT_TRUE(page.AddFieldButton->isHidden());
    page.TableCombo->setEditText("team");
    EXPECT_FALSE(page.AddFieldButton->isHidden());
    page.TableCombo->setEditText("");
    EXPECT_TRUE(page.AddFieldButton->isHidden());

    Choose("team");
    ASSERT_FALSE(page.AddFieldButton->isHidden());
    page.AddFieldButton->click();
    const std::vector<std::string> columns = db().fieldNames("team");
    auto title = std::find(columns.begin(), columns.end(), "title");
    ASSERT_NE(title, columns.end());
    EXPECT_EQ(*(title - 1), "phage");
    // Every field ticked, the new one too; the grid still shows the query it had.
    EXPECT_EQ(CheckedTexts(page.FieldList), columns);
    EXPECT_EQ(page.GridSelectText(), "SELECT id FROM team");
}

TEST_F(BrowserPageTest, EditsThroughTheGridAndTheNavigator) {
    db().execute(
        "CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), total "
        "FLOAT(15,2))");
    db().execute("INSERT INTO items VALUES (1, 'a', 1234567.88), (2, NULL, 0.1), (3, 'c', 3)");
    TBrowserPage& page = Page();
    Choose("items");
    Tick(1);
    Tick(2);
    ASSERT_EQ(page.GridSelectText(), "SELECT * FROM items");
    EXPECT_TRUE(page.ReadOnlyLabel->isHidden());
    EXPECT_FALSE(page.DBNavigator1->Button(NavigatorButton::Post)->isEnabled());

    // A typed value is written with the row; the FLOAT beside it keeps its exact value.
    Type(0, 1, "b");
    Click(NavigatorButton::Post);
    EXPECT_EQ(
        db().queryValue("SELECT CONCAT(name, '|', total = CAST(1234567.88 AS FLOAT)) FROM items WHERE id=1"),
        "b|1");
    EXPECT_FALSE(Model().browser().editedRow());

    // NULL from the page looks different from the empty text; both are written exactly.
    page.DBGrid1->setCurrentIndex(Cell(0, 1));
    page.NullAction->trigger();
    EXPECT_TRUE(Cell(0, 1).data(BrowserModel::kNullRole).toBool());
    EXPECT_TRUE(page.DBNavigator1->Button(NavigatorButton::Post)->isEnabled());
    page.DBGrid1->setCurrentIndex(Cell(1, 1));  // leaving the row writes it
    page.EmptyAction->trigger();
    EXPECT_FALSE(Cell(1, 1).data(BrowserModel::kNullRole).toBool());
    EXPECT_NE(Cell(0, 1).data().toString(), Cell(1, 1).data().toString());
    Click(NavigatorButton::Post);
    EXPECT_EQ(
        db().queryValue("SELECT GROUP_CONCAT(IFNULL(name, 'NULL') ORDER BY id SEPARATOR '|') FROM items"),
        "NULL||c");

    // Cancel drops an edit; the navigator moves through the rows.
    Type(2, 1, "x");
    Click(NavigatorButton::Cancel);
    EXPECT_EQ(Cell(2, 1).data().toString(), "c");
    Click(NavigatorButton::First);
    EXPECT_EQ(page.DBGrid1->currentIndex().row(), 0);
    Click(NavigatorButton::Last);
    EXPECT_EQ(page.DBGrid1->currentIndex().row(), 2);
    EXPECT_FALSE(page.DBNavigator1->Button(NavigatorButton::Next)->isEnabled());

    // Deleting asks first; no keeps the row.
    ui.yesNoAnswers = {false, true};
    Click(NavigatorButton::Delete);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM items"), "3");
    Click(NavigatorButton::Delete);
    EXPECT_EQ(db().queryValue("SELECT GROUP_CONCAT(id ORDER BY id) FROM items"), "1,2");
    EXPECT_EQ(Model().rowCount(), 2);

    // A new row, typed into its editor and posted.
    Click(NavigatorButton::First);
    page.DBGrid1->setCurrentIndex(Cell(0, 1));
    Click(NavigatorButton::Insert);
    ASSERT_EQ(Model().rowCount(), 3);
    EXPECT_EQ(db().queryValue("SELECT COUNT(*) FROM items"), "2");  // nothing written before the post
    ASSERT_TRUE(Editor());
    Editor()->setText("ny");
    Click(NavigatorButton::Post);
    EXPECT_EQ(db().queryValue("SELECT name FROM items WHERE id=4"), "ny");
    Click(NavigatorButton::Refresh);
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

// A row someone else changed while it was edited: the grid shows the server's values, the user's
// change marked with its text in the tip, and a line says how to go on; posting again writes it.
TEST_F(BrowserPageTest, ChangedMeanwhileShowsBothValues) {
    db().execute("CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name VARCHAR(20), n INT)");
    db().execute("INSERT INTO items VALUES (1, 'a', 1), (2, 'b', 2)");
    TBrowserPage& page = Page();
    Choose("items");
    Tick(1);
    Tick(2);
    db().execute("UPDATE items SET name='theirs', n=7 WHERE id=1");
    Type(0, 1, "mine");
    Click(NavigatorButton::Post);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("Grida viser no verdiane på tenaren"), std::string::npos);
    EXPECT_EQ(Cell(0, 1).data().toString(), "theirs");
    EXPECT_EQ(Cell(0, 2).data().toString(), "7");
    EXPECT_TRUE(Cell(0, 1).data(BrowserModel::kConflictRole).toBool());
    EXPECT_TRUE(Cell(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(Cell(0, 1).data(Qt::ToolTipRole).toString().contains("mine"));
    EXPECT_FALSE(Cell(0, 2).data(BrowserModel::kConflictRole).toBool());
    EXPECT_EQ(page.ReadOnlyLabel->text().toStdString(), kConflictLine);
    EXPECT_FALSE(page.ReadOnlyLabel->isHidden());

    Click(NavigatorButton::Post);
    EXPECT_EQ(db().queryValue("SELECT CONCAT(name, n) FROM items WHERE id=1"), "mine7");
    EXPECT_EQ(Cell(0, 1).data().toString(), "mine");
    EXPECT_FALSE(Cell(0, 1).data(BrowserModel::kConflictRole).toBool());
    EXPECT_TRUE(page.ReadOnlyLabel->isHidden());
    ui.messages.clear();
}

// A change typed into the grid but not yet posted is written when the window's connection closes,
// at a disconnect or as the window closes; one that cannot be written keeps the window open unless
// the user drops it.
TEST_F(BrowserPageTest, AChangeNotYetWrittenIsWrittenBeforeTheConnectionCloses) {
    db().execute("CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name VARCHAR(20))");
    db().execute("INSERT INTO items VALUES (1, 'a'), (2, 'b')");
    Choose("items");
    Tick(1);
    Type(0, 1, "disconnect");
    Window().ServerButtonClick();
    EXPECT_EQ(db().queryValue("SELECT name FROM items WHERE id=1"), "disconnect");
    EXPECT_EQ(Page().Model(), nullptr) << "the grid's own connection is closed with the window's";

    ConnectTo(scratch->name());
    Choose("items");
    Tick(1);
    Type(1, 1, "close");
    Window().close();
    EXPECT_EQ(db().queryValue("SELECT name FROM items WHERE id=2"), "close");
    EXPECT_TRUE(ui.questions.empty());

    // The table went away under the edit: the user is asked, and "Nei" keeps the edit in the grid
    // (other rows are not shown, the window stays open).
    db().execute("CREATE TABLE other (id INT NOT NULL PRIMARY KEY)");
    Window().show();
    ConnectTo(scratch->name());
    Choose("items");
    Tick(1);
    Type(0, 1, "lost");
    db().execute("DROP TABLE items");
    ui.yesNoAnswers = {false, false, true};
    Choose("other");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions.back(), kUnwrittenChangeQuestion);
    ASSERT_TRUE(Page().Model());
    EXPECT_TRUE(Model().browser().editedRow());
    EXPECT_FALSE(Window().close());
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_TRUE(Page().Model());
    EXPECT_TRUE(Window().close());
    EXPECT_EQ(ui.questions.size(), 3u);
    ui.messages.clear();  // the server's refusals of the write
}

TEST_F(BrowserPageTest, ReadOnlyLineAndRefusedCondition) {
    db().execute("CREATE TABLE keyed (id INT NOT NULL PRIMARY KEY, name VARCHAR(20))");
    db().execute("INSERT INTO keyed VALUES (1, 'a'), (2, 'b'), (3, 'c')");
    db().execute("CREATE TABLE loose (name VARCHAR(20))");
    db().execute("INSERT INTO loose VALUES ('x')");
    db().execute("CREATE VIEW names AS SELECT name FROM keyed");
    TBrowserPage& page = Page();

    struct Case {
        const char* table;
        int tick;  // a field ticked after the choice, -1 for none
        const char* reason;
    } cases[] = {
        {"names", -1, "visning"},
        {"loose", -1, "primærnøkkel"},
        {"keyed", 0, "manglar nøkkelen"},  // only `name` ticked
    };
    for (const Case& c : cases) {
        Choose(c.table);
        if (c.tick >= 0) {
            Tick(1);
            Tick(c.tick);
        }
        EXPECT_FALSE(page.ReadOnlyLabel->isHidden()) << c.table;
        EXPECT_TRUE(page.ReadOnlyLabel->text().contains(c.reason))
            << page.ReadOnlyLabel->text().toStdString();
        EXPECT_FALSE(page.DBNavigator1->Button(NavigatorButton::Insert)->isEnabled()) << c.table;
        EXPECT_FALSE(Model().flags(Cell(0, 0)) & Qt::ItemIsEditable) << c.table;
    }
    Choose("keyed");
    EXPECT_TRUE(page.ReadOnlyLabel->isHidden());

    // Clauses typed into the condition run as typed: under ORDER BY the rows stay editable, under
    // GROUP BY the line says why they are not.
    Tick(1);
    page.WhereEdit->setText("id > 1 ORDER BY name DESC");
    page.SpeedButton1->click();
    EXPECT_EQ(Cell(0, 1).data().toString(), "c");
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_TRUE(page.ReadOnlyLabel->isHidden()) << page.ReadOnlyLabel->text().toStdString();
    EXPECT_TRUE(page.DBNavigator1->Button(NavigatorButton::Insert)->isEnabled());
    page.WhereEdit->setText("1 GROUP BY name");
    page.SpeedButton1->click();
    EXPECT_EQ(Model().rowCount(), 3);
    EXPECT_TRUE(page.ReadOnlyLabel->text().contains("GROUP BY")) << page.ReadOnlyLabel->text().toStdString();
    EXPECT_FALSE(page.DBNavigator1->Button(NavigatorButton::Insert)->isEnabled());
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
    Choose("keyed");

    // A condition the server refuses: its text once, an empty grid, and the page goes on working.
    page.WhereEdit->setText("id >>> 2");
    page.SpeedButton1->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("SQL syntax"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(Model().columnCount(), 0);
    EXPECT_FALSE(page.DBNavigator1->Button(NavigatorButton::Refresh)->isEnabled());
    page.WhereEdit->setText("id >= 2");
    page.SpeedButton1->click();
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(BrowserPageTest, BlobContentsShownSavedAndReplaced) {
    db().execute("CREATE TABLE docs (id INT NOT NULL PRIMARY KEY, data MEDIUMBLOB)");
    db().execute("INSERT INTO docs VALUES (1, CONCAT(REPEAT('x', 5000), CHAR(0), 'end'))");
    TBrowserPage& page = Page();
    Choose("docs");
    Tick(1);
    EXPECT_EQ(Cell(0, 1).data().toString(), "(BLOB 4,9 KB)");
    page.DBGrid1->setCurrentIndex(Cell(0, 1));
    ASSERT_TRUE(page.BlobButton->isEnabled());

    const std::string saved = root + "saved.bin";
    const std::string replacement = root + "new.txt";
    std::ofstream(replacement, std::ios::binary) << "nytt innhald\n";
    bool seen = false;
    // The viewer is modal: it is driven from a timer once it is shown.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* viewer = qobject_cast<TBlobViewForm*>(w);
            if (!viewer || !viewer->IsModalRunning())
                continue;
            poll->stop();
            poll->deleteLater();
            seen = true;
            // Bytes that are no text open as hex; saving writes them whole.
            EXPECT_TRUE(viewer->HexButton->isChecked());
            EXPECT_TRUE(viewer->ContentsMemo->toPlainText().startsWith("00000000  78 78 "));
            EXPECT_TRUE(viewer->SaveToFile(saved));
            EXPECT_TRUE(viewer->ReplaceFromFile(replacement));
            EXPECT_TRUE(viewer->TextButton->isChecked());
            EXPECT_EQ(viewer->ContentsMemo->toPlainText(), "nytt innhald\n");
            viewer->CloseButton->click();
            return;
        }
    });
    poll->start(10);
    page.BlobButton->click();
    ASSERT_TRUE(seen);
    std::ifstream in(saved, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(5000, 'x') + std::string(1, '\0') + "end");
    EXPECT_EQ(db().queryValue("SELECT data FROM docs WHERE id=1"), "nytt innhald\n");
    EXPECT_EQ(Cell(0, 1).data().toString(), "(BLOB 13 byte)");
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace dravn::test
