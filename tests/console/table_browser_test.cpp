// The table browser's core: the SELECT the tab builds, reading in chunks by key, exact edits and
// the cases in which the grid stays read-only, against a real server.
#include "console/table_browser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "console/browser_loader.h"
#include "support/scripted_interaction.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

// ---------------------------------------------------------------------------------------------
// The SELECT of the sentence panel

std::vector<std::string> UsersFields(const std::string&) {
    return {"id", "realname", "email"};
}

TEST(BrowserSentence, ColumnsFromTheFieldList) {
    BrowserSentence s;
    s.setTables({"orders", "users"});
    EXPECT_FALSE(s.chooseTable(-1, UsersFields));  // closed without a choice: nothing happens
    EXPECT_EQ(s.selectText(), "*");

    // Choosing a table checks its first field only.
    auto q = s.chooseTable(1, UsersFields);
    ASSERT_TRUE(q);
    EXPECT_EQ(BrowserSelectText(*q), "SELECT id FROM users");

    struct Step {
        std::size_t click;
        const char* select;
    };
    for (Step step : {Step{1, "SELECT id,realname FROM users"},  // no space after the comma
                      Step{2, "SELECT * FROM users"},            // every field checked
                      Step{1, "SELECT id,email FROM users"},     //
                      Step{0, "SELECT email FROM users"},        //
                      Step{2, "SELECT * FROM users"}}) {         // the last unchecked: all again
        EXPECT_EQ(BrowserSelectText(s.clickField(step.click)), step.select) << "click " << step.click;
        EXPECT_EQ(s.selectText(),
                  std::string(step.select).substr(7, std::string(step.select).find(" FROM") - 7));
    }
    for (const CheckedName& f : s.fields())
        EXPECT_TRUE(f.checked) << f.name;

    // An empty field list counts as every field checked.
    std::vector<CheckedName> none;
    EXPECT_EQ(BrowserColumnList(none), "*");
}

TEST(BrowserSentence, WhereTextAndTypedTable) {
    BrowserSentence s;
    s.setTables({"orders", "users"});
    s.chooseTable(1, UsersFields);
    s.setWhereText("id > 5 AND realname LIKE 'A%'");
    EXPECT_EQ(BrowserSelectText(s.clickField(1)),
              "SELECT id,realname FROM users WHERE id > 5 AND realname LIKE 'A%'");
    EXPECT_EQ(BrowserSelectText(s.runQuery()),
              "SELECT id,realname FROM users WHERE id > 5 AND realname LIKE 'A%'");

    // Another table from the list clears the WHERE text.
    auto q = s.chooseTable(0, [](const std::string&) { return std::vector<std::string>{"id", "subject"}; });
    EXPECT_EQ(BrowserSelectText(*q), "SELECT id FROM orders");
    EXPECT_EQ(s.whereText(), "");

    // A typed name, none chosen, is queried as typed; the column upgrade is offered while there
    // is text.
    s.typeTable("document_blob_3");
    EXPECT_EQ(s.selectedTable(), -1);
    EXPECT_TRUE(s.offersColumnUpgrade());
    EXPECT_EQ(s.runQuery().table, "document_blob_3");
    s.typeTable("");
    EXPECT_FALSE(s.offersColumnUpgrade());
}

TEST(BrowserSentence, ColumnUpgradeChecksEveryFieldWithoutRunning) {
    BrowserSentence s;
    s.setTables({"users"});
    s.chooseTable(0, UsersFields);
    std::vector<std::string> upgraded;
    EXPECT_TRUE(s.upgradeColumns([&](const std::string& table) {
        upgraded.push_back(table);
        return std::vector<std::string>{"id", "realname", "email", "firstname"};
    }));
    EXPECT_EQ(upgraded, std::vector<std::string>{"users"});
    EXPECT_EQ(s.fields().size(), 4u);
    for (const CheckedName& f : s.fields())
        EXPECT_TRUE(f.checked);
    EXPECT_EQ(s.selectText(), "id");  // the query is not run again, so the edit keeps its text

    s.typeTable("");
    EXPECT_FALSE(s.upgradeColumns([](const std::string&) -> std::vector<std::string> {
        ADD_FAILURE() << "no table, no upgrade";
        return {};
    }));
}

// ---------------------------------------------------------------------------------------------
// Against a server

// Runs what the loader hands back, on the test's thread, as the window's event loop would.
class PostQueue {
  public:
    TableBrowser::Post poster() {
        return [this](std::function<void()> f) {
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(f));
            }
            wake_.notify_all();
        };
    }
    // Runs posted work until done() holds; false after ten seconds.
    bool runUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            std::function<void()> f;
            {
                std::unique_lock lock(mutex_);
                if (!wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); }))
                    return done();
                f = std::move(queue_.front());
                queue_.pop_front();
            }
            f();
        }
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

class Browser : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_browse");
        db().execute(
            "CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "updated TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
            "name VARCHAR(40) NULL, f FLOAT NULL, d DOUBLE NULL, price DECIMAL(10,2) NULL, "
            "doc MEDIUMBLOB NULL) ENGINE=MyISAM");
        db().execute(
            "INSERT INTO items (id, name, f, d, price, doc) VALUES "
            "(1, '', 1234567.875, 0.1, 1.50, x'00FF'), (2, NULL, -0.3, 1e300, NULL, NULL), "
            "(3, 'c', 3, 3, 3, '')");
    }
    SqlConnection& db() { return scratch->admin(); }

    std::unique_ptr<TableBrowser> makeBrowser(TableBrowser::Options options = {}) {
        options.connect = scratch->options();
        options.log = [this](const std::string& line) { statements.push_back(line); };
        return std::make_unique<TableBrowser>(options, queue.poster());
    }
    SqlValue serverValue(const std::string& sql) { return db().queryValue(sql); }
    // The held value of a cell, waiting for the loader when it is not held yet.
    SqlValue valueAt(TableBrowser& b, std::size_t position, std::size_t column) {
        EXPECT_TRUE(queue.runUntil([&] { return b.cell(position, column).loaded; })) << "row " << position;
        return b.cell(position, column).value;
    }
    std::size_t column(TableBrowser& b, const std::string& name) {
        std::vector<BrowserColumn> columns = b.columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name)
                return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }

    std::unique_ptr<test::ScratchDatabase> scratch;
    PostQueue queue;
    std::vector<std::string> statements;
    test::ScriptedInteraction ui;
};

TEST_F(Browser, EditsWriteExactlyTheChangedColumns) {
    auto b = makeBrowser();
    b->open({"items", "*", ""});
    EXPECT_FALSE(b->readOnly());
    ASSERT_EQ(b->rowCount(), 3u);
    const std::size_t name = column(*b, "name"), doc = column(*b, "doc"), price = column(*b, "price");

    // NULL and the empty text are different values, read and written.
    EXPECT_EQ(b->cell(0, name).value, SqlValue(""));
    EXPECT_EQ(b->cell(1, name).value, std::nullopt);
    b->setCell(0, name, std::nullopt);
    EXPECT_EQ(b->post().result, PostResult::Written);
    b->setCell(1, name, std::string());
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue(
                  "SELECT CONCAT(ISNULL(name), '/', ISNULL((SELECT name FROM items WHERE id=2))) FROM items "
                  "WHERE id=1"),
              "1/0");
    EXPECT_EQ(serverValue("SELECT name FROM items WHERE id=2"), "");

    // Only the changed column is written: the FLOAT and the DOUBLE the user did not touch keep
    // their bits, never passing through rounded text.
    ASSERT_FALSE(statements.empty());
    EXPECT_EQ(statements[0].find("`f`="), std::string::npos) << statements[0];
    EXPECT_NE(statements[0].find("SET `name`=NULL WHERE `id`=1"), std::string::npos) << statements[0];
    EXPECT_EQ(serverValue("SELECT f = 1234567.875e0 AND d = 0.1e0 FROM items WHERE id=1"), "1");
    EXPECT_EQ(b->cell(0, column(*b, "f")).value, "1234567.9");  // shown by the shortest exact text

    // A value the row already holds (1.5 for 1.50) still counts the row as found.
    b->setCell(0, price, std::string("1.5"));
    EXPECT_EQ(b->post().result, PostResult::Written);

    // A blob is held as its size; replaced from bytes, read back and saved to a file exactly.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    EXPECT_EQ(b->cell(0, doc).blobSize, 2u);
    EXPECT_FALSE(b->cell(0, doc).value);
    EXPECT_EQ(b->cell(1, doc).blobSize, std::nullopt);  // NULL
    EXPECT_EQ(b->cell(2, doc).blobSize, 0u);            // empty
    EXPECT_EQ(b->replaceCell(1, doc, bytes).result, PostResult::Written);
    EXPECT_EQ(b->cell(1, doc).blobSize, 256u);
    EXPECT_EQ(serverValue("SELECT doc FROM items WHERE id=2"), bytes);
    EXPECT_EQ(b->cellContents(1, doc), bytes);
    EXPECT_EQ(b->cellContents(0, doc), std::string("\0\xFF", 2));

    std::string path = (std::filesystem::temp_directory_path() / (scratch->name() + ".bin")).string();
    std::string error;
    ASSERT_TRUE(b->saveCellToFile(1, doc, path, error)) << error;
    EXPECT_EQ(b->replaceCellFromFile(2, doc, path).result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT doc = (SELECT doc FROM items WHERE id=2) FROM items WHERE id=3"), "1");
    std::filesystem::remove(path);

    // A new row: the columns typed, the rest as the server's defaults; the grid shows the row as
    // the server holds it.
    b->insertRow(3);
    EXPECT_EQ(b->rowCount(), 4u);
    b->setCell(3, name, std::string("ny"));
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM items WHERE name='ny' AND f IS NULL"), "1");
    EXPECT_EQ(b->cell(3, 0).value, serverValue("SELECT id FROM items WHERE name='ny'"));
    EXPECT_TRUE(b->cell(3, column(*b, "updated")).value);
}

// A value longer than the server takes is refused before it is sent (the server would drop the
// connection): the cell and the row stay as they were, an edit of another cell of the row included.
TEST_F(Browser, BlobLargerThanTheServerTakesIsNotSent) {
    TableBrowser::Options o;
    o.packetLimit = 1 << 20;
    auto b = makeBrowser(o);
    b->open({"items", "*", ""});
    const std::size_t name = column(*b, "name"), doc = column(*b, "doc");
    const std::string path = (std::filesystem::temp_directory_path() / (scratch->name() + ".big")).string();
    std::ofstream(path, std::ios::binary) << std::string(3 << 20, 'x');

    b->setCell(0, name, std::string("kept"));
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "from a file" : "from bytes");
        try {
            fromFile ? b->replaceCellFromFile(0, doc, path)
                     : b->replaceCell(0, doc, std::string(3 << 20, 'y'));
            ADD_FAILURE() << "sent";
        } catch (const SqlError& e) {
            EXPECT_TRUE(
                std::string(e.what()).starts_with(fromFile ? "Fila er større enn tenaren tek imot (1 MB)"
                                                           : "Verdien er større enn tenaren tek imot (1 MB)"))
                << e.what();
        }
        EXPECT_EQ(b->editedRow(), 0u);
        EXPECT_FALSE(b->cell(0, doc).edited);
        EXPECT_EQ(b->cell(0, doc).blobSize, 2u);
        EXPECT_EQ(b->cell(0, name).value, "kept");
    }
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(serverValue("SELECT HEX(doc) FROM items WHERE id=1"), "00FF");
    // The connection was not lost: the edit waiting in the row is written.
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT name FROM items WHERE id=1"), "kept");
    std::filesystem::remove(path);

    // A blob that went through is shown as the server holds it (a trigger changes it here).
    db().execute(
        "CREATE TRIGGER grow BEFORE UPDATE ON items FOR EACH ROW SET NEW.doc = CONCAT(NEW.doc, 'srv')");
    EXPECT_EQ(b->replaceCell(1, doc, std::string(1000, 'z')).result, PostResult::Written);
    EXPECT_EQ(b->cell(1, doc).blobSize, 1003u);
    EXPECT_EQ(b->cellContents(1, doc), std::string(1000, 'z') + "srv");
}

// A column named like a password (users.passwd, a setting's pwd) keeps its values out of the log:
// the old and the new one of an edit, a new row's and a deleted row's, as typed and as escaped.
TEST_F(Browser, PasswordColumnsStayOutOfTheLog) {
    db().execute(
        "CREATE TABLE users (id INT NOT NULL PRIMARY KEY, realname VARCHAR(40), passwd VARCHAR(40), "
        "UserPWD VARCHAR(40))");
    db().execute("INSERT INTO users VALUES (1, 'Kari', 'Gamalt-1', 'pin-1')");
    auto b = makeBrowser();
    b->open({"users", "*", ""});
    ASSERT_EQ(b->rowCount(), 1u);
    b->setCell(0, column(*b, "passwd"), std::string("O'Nytt\\2"));
    b->setCell(0, column(*b, "realname"), std::string("Kari N"));
    ASSERT_EQ(b->post().result, PostResult::Written);
    b->insertRow(1);
    b->setCell(1, 0, std::string("2"));
    b->setCell(1, column(*b, "UserPWD"), std::string("pin-2"));
    ASSERT_EQ(b->post().result, PostResult::Written);
    ui.yesNoAnswers = {true};
    ASSERT_TRUE(b->deleteRow(1, ui));
    EXPECT_EQ(serverValue("SELECT CONCAT(passwd, '|', realname, '|', COUNT(*)) FROM users"),
              "O'Nytt\\2|Kari N|1");

    ASSERT_EQ(statements.size(), 3u);
    EXPECT_NE(statements[0].find("Kari N"), std::string::npos) << statements[0];  // other values stay
    for (const std::string& line : statements)
        for (const char* secret : {"Gamalt-1", "Nytt", "pin-1", "pin-2"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(Browser, RowChangedOrRemovedMeanwhileIsNeverOverwritten) {
    auto b = makeBrowser();
    b->open({"items", "*", ""});
    ASSERT_EQ(b->rowCount(), 3u);
    const std::size_t name = column(*b, "name"), price = column(*b, "price");

    db().execute("UPDATE items SET name='theirs', price=9 WHERE id=3");
    b->setCell(2, name, std::string("mine"));
    PostOutcome changed = b->post();
    EXPECT_EQ(changed.result, PostResult::RowChanged);
    EXPECT_FALSE(changed.message.empty());
    EXPECT_EQ(serverValue("SELECT name FROM items WHERE id=3"), "theirs");
    // The grid shows what the server holds now, the edit kept beside it.
    BrowserCell shown = b->cell(2, name);
    EXPECT_EQ(shown.value, "theirs");
    EXPECT_TRUE(shown.conflict);
    EXPECT_EQ(shown.mine, "mine");
    EXPECT_EQ(b->cell(2, price).value, "9.00");
    EXPECT_FALSE(b->cell(2, price).edited);
    EXPECT_TRUE(b->hasConflict());

    // Posting again is guarded by the values now shown: changed once more meanwhile, it reports
    // again; then it writes only the edited cell, over the values shown.
    db().execute("UPDATE items SET name='again' WHERE id=3");
    EXPECT_EQ(b->post().result, PostResult::RowChanged);
    EXPECT_EQ(b->cell(2, name).value, "again");
    statements.clear();
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT CONCAT(name, '|', price) FROM items WHERE id=3"), "mine|9.00");
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_NE(statements[0].find("SET `name`='mine' WHERE `id`=3 AND `updated`"), std::string::npos)
        << statements[0];
    EXPECT_NE(statements[0].find("=_binary'again'"), std::string::npos) << statements[0];
    EXPECT_FALSE(b->hasConflict());
    EXPECT_FALSE(b->cell(2, name).conflict);
    EXPECT_EQ(b->cell(2, name).value, "mine");

    db().execute("DELETE FROM items WHERE id=2");
    b->setCell(1, name, std::string("lost"));
    PostOutcome removed = b->post();
    EXPECT_EQ(removed.result, PostResult::RowRemoved);
    EXPECT_EQ(b->rowCount(), 2u);
    EXPECT_EQ(b->cell(1, 0).value, "3");
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM items"), "2");

    // Deleting asks first; a row changed meanwhile is not deleted.
    ui.yesNoAnswers = {false};
    EXPECT_FALSE(b->deleteRow(0, ui));
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM items"), "2");
    db().execute("UPDATE items SET name='again' WHERE id=1");
    ui.yesNoAnswers = {true};
    PostOutcome outcome;
    EXPECT_TRUE(b->deleteRow(0, ui, &outcome));
    EXPECT_EQ(outcome.result, PostResult::RowChanged);
    EXPECT_EQ(serverValue("SELECT COUNT(*) FROM items"), "2");
    ui.yesNoAnswers = {true};
    EXPECT_TRUE(b->deleteRow(0, ui, &outcome));
    EXPECT_EQ(outcome.result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT GROUP_CONCAT(id) FROM items"), "3");
    EXPECT_EQ(b->rowCount(), 1u);
}

TEST_F(Browser, ReadOnlyWithAReason) {
    db().execute("CREATE VIEW cheap AS SELECT id, name FROM items WHERE price < 2");
    db().execute("CREATE TABLE loose (a INT, b VARCHAR(5)) ENGINE=MyISAM");
    db().execute("INSERT INTO loose VALUES (1, 'x'), (2, 'y')");
    struct Case {
        BrowserQuery query;
        const char* reason;  // part of the reason; empty: editable
        BrowserPaging paging;
        std::size_t shown;
    };
    const Case cases[] = {
        {{"items", "id,name", ""}, "", BrowserPaging::ByKey, 2},
        {{"items", "name,price", ""}, "nøkkelen (id)", BrowserPaging::ByKey, 2},
        {{"cheap", "*", ""}, "visning", BrowserPaging::ServerOrder, 2},
        {{"loose", "*", ""}, "primærnøkkel", BrowserPaging::ServerOrder, 2},
        {{"items", "id,UPPER(name)", ""}, "kolonnenamn", BrowserPaging::ServerOrder, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(BrowserSelectText(c.query));
        auto b = makeBrowser();
        b->open(c.query);
        EXPECT_EQ(b->plan()->paging, c.paging);
        EXPECT_EQ(b->columns().size(), c.shown);
        ASSERT_GT(b->rowCount(), 0u);
        if (*c.reason == 0) {
            EXPECT_FALSE(b->readOnly());
            continue;
        }
        EXPECT_TRUE(b->readOnly());
        EXPECT_NE(b->readOnlyReason().find(c.reason), std::string::npos) << b->readOnlyReason();
        EXPECT_THROW(b->setCell(0, 1, std::string("z")), SqlError);
        EXPECT_THROW(b->insertRow(0), SqlError);
        EXPECT_THROW(b->deleteRow(0, ui), SqlError);
        if (c.paging == BrowserPaging::ServerOrder) {
            EXPECT_NE(b->note().find("flytte seg"), std::string::npos);
        }
    }
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(Browser, RefusedStatementLeavesTheBrowserEmpty) {
    auto b = makeBrowser();
    b->open({"items", "*", ""});
    for (BrowserQuery q : {BrowserQuery{"items", "*", "nosuch = 1"}, BrowserQuery{"nosuchtable", "*", ""},
                           BrowserQuery{"", "*", ""}}) {
        try {
            b->open(q);
            ADD_FAILURE() << "not refused: " << BrowserSelectText(q);
        } catch (const SqlError& e) {
            EXPECT_NE(e.number(), 0u) << e.what();  // the server's own error
        }
        EXPECT_FALSE(b->isOpen());
        EXPECT_EQ(b->rowCount(), 0u);
    }
    b->open({"items", "id", "id >= 2 -- a comment ends the condition"});
    EXPECT_EQ(b->rowCount(), 2u);
}

TEST_F(Browser, DroppedConnectionsAreOpenedAfresh) {
    auto b = makeBrowser();
    b->open({"items", "id,name", ""});
    auto dropAll = [&] {
        SqlResult ids = db().queryAll("SELECT ID FROM information_schema.PROCESSLIST WHERE DB=" +
                                      db().quote(scratch->name()) + " AND ID<>CONNECTION_ID()");
        ASSERT_FALSE(ids.rows.empty());
        for (const SqlRow& id : ids.rows)
            db().execute("KILL " + id[0].value_or(""));
    };
    dropAll();
    b->refresh();
    EXPECT_EQ(b->rowCount(), 3u);

    // A write is not sent again by itself (it may have been done); the next one reconnects.
    b->setCell(0, 1, std::string("again"));
    dropAll();
    EXPECT_THROW(b->post(), SqlError);
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT name FROM items WHERE id=1"), "again");
}

// Closing the browser while its loader starts on a slow count (its connection still opening, or
// its statement not yet sent) interrupts the count instead of waiting for it to end.
TEST_F(Browser, ClosingInterruptsTheLoaderAtOnce) {
    db().execute("CREATE TABLE big (id INT NOT NULL PRIMARY KEY) ENGINE=MyISAM");
    db().execute("INSERT INTO big SELECT seq FROM seq_1_to_3000");
    TableBrowser::Options o;
    o.firstChunkRows = 10;
    for (int pause : {0, 20, 50, 100, 200, 300, 500, 800, 1000, 2000}) {
        auto start = std::chrono::steady_clock::now();
        {
            auto b = makeBrowser(o);
            b->open({"big", "*", "SLEEP(0.02) = 0"});  // counting takes a minute
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
        // Not a measure of speed: a close that waited for the count would take the whole minute.
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "pause " << pause;
    }
}

TEST_F(Browser, ReadsChunksAsTheGridAsksAndDropsFarRows) {
    db().execute("CREATE TABLE big (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM");
    db().execute("INSERT INTO big SELECT seq, CONCAT('r', seq) FROM seq_1_to_3000");
    TableBrowser::Options o;
    o.firstChunkRows = 100;
    o.minChunkRows = o.maxChunkRows = 100;
    o.cacheBytes = 64 * 1024;
    auto b = makeBrowser(o);

    // Opening reads the first chunk only; the count comes from the loader.
    b->open({"big", "*", ""});
    EXPECT_EQ(b->heldRows(), 100u);
    EXPECT_EQ(b->chunksRead(), 1u);
    EXPECT_FALSE(b->countKnown());
    ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
    EXPECT_EQ(b->rowCount(), 3000u);
    EXPECT_EQ(b->chunksRead(), 1u);

    // A jump near the end, then on down the table after the last key read.
    EXPECT_FALSE(b->cell(2950, 1).loaded);
    EXPECT_EQ(valueAt(*b, 2950, 1), "r2951");
    EXPECT_EQ(valueAt(*b, 2999, 1), "r3000");
    EXPECT_EQ(valueAt(*b, 1500, 1), "r1501");
    for (std::size_t p = 1500; p < 2200; p += 37)
        EXPECT_EQ(valueAt(*b, p, 0), std::to_string(p + 1));
    EXPECT_LE(b->heldBytes(), o.cacheBytes);
    EXPECT_LT(b->heldRows(), 1000u);
    EXPECT_FALSE(b->cell(0, 0).loaded);  // dropped as far from the view
    EXPECT_EQ(valueAt(*b, 0, 1), "r1");

    // No result stays open between chunks: a writer gets its lock at once.
    SqlConnection other;
    other.open(scratch->options());
    other.execute("SET SESSION lock_wait_timeout=2");
    other.execute("LOCK TABLES big WRITE");
    other.execute("UNLOCK TABLES");

    // Refreshing reads the rows and their count afresh.
    db().execute("DELETE FROM big WHERE id > 2990");
    b->refresh();
    ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
    EXPECT_EQ(b->rowCount(), 2990u);
}

// A row that no longer sorts where it stands (its key edited, or a row the user inserted at the
// end of the held rows) must not start the next chunk: every row of the table is still shown once.
TEST_F(Browser, RowsOutOfKeyOrderDoNotSkipTheRowsAfterThem) {
    db().execute("CREATE TABLE big (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM");
    TableBrowser::Options o;
    o.firstChunkRows = 50;
    o.minChunkRows = o.maxChunkRows = 50;
    struct Case {
        const char* what;
        std::function<void(TableBrowser&)> change;
        std::size_t moved;  // the position of the row out of key order
    };
    const Case cases[] = {
        {"key of the last row read edited",
         [](TableBrowser& b) {
             b.setCell(49, 0, std::string("5000"));
             EXPECT_EQ(b.post().result, PostResult::Written);
         },
         49},
        {"row inserted after the last row read and written",
         [](TableBrowser& b) {
             b.insertRow(50);
             b.setCell(50, 0, std::string("5000"));
             EXPECT_EQ(b.post().result, PostResult::Written);
         },
         50},
        {"row inserted after the last row read, not yet written", [](TableBrowser& b) { b.insertRow(50); },
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute("DELETE FROM big");
        db().execute("INSERT INTO big SELECT seq, CONCAT('r', seq) FROM seq_1_to_200");
        auto b = makeBrowser(o);
        b->open({"big", "*", ""});
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        c.change(*b);
        // Rows 1..200 in key order around the moved row (the edited key 50 is gone).
        std::vector<std::string> expected;
        for (int id = 1; id <= 200; ++id) {
            if (c.moved == 49 && id == 50)
                continue;
            expected.push_back(std::to_string(id));
        }
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.moved), "moved");
        for (std::size_t p = c.moved + 1; p < expected.size(); ++p)
            ASSERT_EQ(valueAt(*b, p, 0), expected[p]) << "position " << p;
        EXPECT_EQ(b->rowCount(), expected.size());
    }
}

// Rows removed or inserted in the grid while a chunk is on its way move the positions it was
// asked for: it must not land one row off, showing a row twice and losing another.
TEST_F(Browser, ChunkOnItsWayWhileRowsComeAndGo) {
    db().execute("CREATE TABLE big (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM");
    TableBrowser::Options o;
    o.firstChunkRows = 50;
    o.minChunkRows = o.maxChunkRows = 50;
    for (bool removing : {true, false}) {
        SCOPED_TRACE(removing ? "row removed" : "row inserted");
        db().execute("DELETE FROM big");
        db().execute("INSERT INTO big SELECT seq, CONCAT('r', seq) FROM seq_1_to_200");
        auto b = makeBrowser(o);
        b->open({"big", "*", ""});
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        EXPECT_FALSE(b->cell(60, 0).loaded);  // asks for the chunk after the rows held
        std::vector<std::string> expected;
        for (int id = 1; id <= 200; ++id)
            expected.push_back(std::to_string(id));
        if (removing) {
            ui.yesNoAnswers = {true};
            ASSERT_TRUE(b->deleteRow(10, ui));
            expected.erase(expected.begin() + 10);
        } else {
            b->insertRow(10);
            b->cancel();  // the grid's rows move down and back up again
            b->insertRow(10);
            expected.insert(expected.begin() + 10, "");
        }
        ASSERT_EQ(b->rowCount(), expected.size());
        for (std::size_t p = 11; p < expected.size(); ++p)
            ASSERT_EQ(valueAt(*b, p, 0), expected[p]) << "position " << p;
    }
}

// Keys of every kind page in order, and every row is edited and deleted by its key and values as
// read (a DELETE compares each column): the SQL compares them exactly, in a strict sql_mode too.
TEST_F(Browser, KeysAndValuesOfEveryKindAreFoundAgain) {
    struct Case {
        const char* key;
        const char* rows;  // (key, x) for a one-column key
    };
    const Case cases[] = {
        {"k FLOAT NOT NULL PRIMARY KEY",
         "(0.1, 1e-30), (-0.3, 3.4e38), (1e-30, 0.1), (3.4e38, NULL), (1.5, -1e-38)"},
        {"k VARBINARY(4) NOT NULL PRIMARY KEY", "('a', 0), ('A', 1), ('a ', 2), (x'00', 3), ('', 4)"},
        {"k BIGINT UNSIGNED NOT NULL PRIMARY KEY",
         "(18446744073709551615, 1), (18446744073709551614, 2), (9223372036854775808, 3), (0, 4)"},
        {"k VARCHAR(4) NOT NULL, k2 INT NOT NULL, PRIMARY KEY (k, k2)",
         "('a', 1), ('A', 2), ('b', -1), ('å', 3)"},
        {"k BIT(8) NOT NULL PRIMARY KEY", "(0, 0), (1, 1), (2, 1), (255, NULL)"},
        {"k ENUM('z', 'a', 'm') NOT NULL PRIMARY KEY", "('a', 0), ('m', 1), ('z', NULL)"},
        {"k SET('z', 'a', 'm') NOT NULL PRIMARY KEY", "('a', 0), ('z,m', 1), ('z', NULL), ('', 2)"},
    };
    TableBrowser::Options o;
    o.firstChunkRows = 2;
    o.minChunkRows = o.maxChunkRows = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const bool bit = std::string(c.key).starts_with("k BIT");
        const bool pair = std::string(c.key).find("k2") != std::string::npos;
        db().execute("DROP TABLE IF EXISTS kinds");
        db().execute(std::string("CREATE TABLE kinds (") + c.key + ", x " +
                     (bit    ? "BIT(1)"
                      : pair ? "INT"
                             : "FLOAT") +
                     ", v INT NOT NULL DEFAULT 0) ENGINE=InnoDB");
        db().execute(std::string("INSERT INTO kinds (k, ") + (pair ? "k2" : "x") + ") VALUES " + c.rows);
        const std::size_t rows = std::stoul(*serverValue("SELECT COUNT(*) FROM kinds"));
        auto b = makeBrowser(o);
        b->open({"kinds", "*", ""});
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        ASSERT_EQ(b->rowCount(), rows);
        const std::size_t v = column(*b, "v");
        for (std::size_t p = 0; p < rows; ++p) {
            ASSERT_EQ(valueAt(*b, p, v), "0") << "position " << p;  // each row once, none left out
            b->setCell(p, v, std::to_string(p + 1));
            PostOutcome outcome = b->post();
            ASSERT_EQ(outcome.result, PostResult::Written) << outcome.message << statements.back();
        }
        EXPECT_EQ(serverValue("SELECT COUNT(DISTINCT v) FROM kinds WHERE v > 0"), std::to_string(rows));
        while (b->rowCount() > 0) {
            ui.yesNoAnswers = {true};
            PostOutcome outcome;
            b->deleteRow(0, ui, &outcome);
            ASSERT_EQ(outcome.result, PostResult::Written) << outcome.message << statements.back();
        }
        EXPECT_EQ(serverValue("SELECT COUNT(*) FROM kinds"), "0");
    }
}

TEST_F(Browser, KeyOfTwoColumnsAndServerOrder) {
    db().execute("CREATE TABLE pair (a INT NOT NULL, b VARCHAR(3) NOT NULL, v INT, PRIMARY KEY (a, b))");
    db().execute("INSERT INTO pair SELECT seq DIV 10, CHAR(65 + seq MOD 10), seq FROM seq_0_to_999");
    db().execute("CREATE VIEW pairs AS SELECT v FROM pair WHERE v < 500");
    TableBrowser::Options o;
    o.firstChunkRows = 37;
    o.minChunkRows = o.maxChunkRows = 37;
    for (const char* source : {"pair", "pairs"}) {
        SCOPED_TRACE(source);
        auto b = makeBrowser(o);
        b->open({source, "v", ""});
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        std::size_t rows = std::string(source) == "pair" ? 1000u : 500u;
        ASSERT_EQ(b->rowCount(), rows);
        // Every row once, in order, whichever way the chunks were started.
        for (std::size_t p = 0; p < rows; ++p)
            ASSERT_EQ(valueAt(*b, p, 0), std::to_string(p)) << "position " << p;
    }
}

// A SELECT in the server's order is counted as it is, also when it names a column twice (a join
// of a table with itself, a list that repeats a name): the grid gets every row, not the first chunk.
TEST_F(Browser, ServerOrderCountsSelectsThatRepeatAName) {
    db().execute("CREATE TABLE loose (a INT, b VARCHAR(5)) ENGINE=MyISAM");
    db().execute("INSERT INTO loose SELECT seq, CONCAT('r', seq) FROM seq_1_to_7");
    TableBrowser::Options o;
    o.firstChunkRows = 3;
    o.minChunkRows = o.maxChunkRows = 3;
    for (BrowserQuery q :
         {BrowserQuery{"loose", "a,b,a", ""}, BrowserQuery{"loose x JOIN loose y USING (b)", "*", ""},
          BrowserQuery{"loose x JOIN loose y ON x.a = y.a", "x.a, y.a", "x.a > 0"}}) {
        SCOPED_TRACE(BrowserSelectText(q));
        auto b = makeBrowser(o);
        b->open(q);
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        ASSERT_EQ(b->rowCount(), 7u);
        std::set<std::string> seen;
        for (std::size_t p = 0; p < 7; ++p)
            seen.insert(*valueAt(*b, p, 0));
        EXPECT_EQ(seen.size(), 7u);
    }
}

}  // namespace
}  // namespace dravn

namespace dravn {
namespace {

TEST(WhereClauses, FoundOnlyOutsideQuotesCommentsAndParentheses) {
    struct Case {
        const char* where;
        const char* condition;  // nullptr: no clauses
        const char* grouping;
        bool pageable;
        const char* orderBy;
        std::optional<std::uint64_t> limit;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"activ=1", nullptr, "", false, "", {}, 0},
        {"name = 'x ORDER BY y' AND note = \"LIMIT 3\" AND `order by` = 1", nullptr, "", false, "", {}, 0},
        {"id IN (SELECT id FROM t ORDER BY id LIMIT 3) -- ORDER BY x\n/* LIMIT 1 */ # UNION",
         nullptr,
         "",
         false,
         "",
         {},
         0},
        {"my_order BY = 1 OR orderly = 2", nullptr, "", false, "", {}, 0},
        {"activ=1 ORDER BY realname", "activ=1 ", "", true, " realname", {}, 0},
        {"activ=1 order\n by realname DESC, id LIMIT 10", "activ=1 ", "", true, " realname DESC, id ", 10, 0},
        {"1 LIMIT 5, 10", "1 ", "", true, "", 10, 5},
        {"1 ORDER BY (a LIMIT) LIMIT 10 OFFSET 5", "1 ", "", true, " (a LIMIT) ", 10, 5},
        {"1 LIMIT @n", "1 ", "", false, "", {}, 0},
        {"1 ORDER BY a FOR UPDATE", "1 ", "", false, "", {}, 0},
        {"1 GROUP BY realname", "1 ", "GROUP BY", false, "", {}, 0},
        {"1 ORDER BY x HAVING y", "1 ", "HAVING", false, "", {}, 0},
        {"id < 3 UNION SELECT id FROM other", "id < 3 ", "UNION", false, "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const WhereClauses w = SplitWhereText(c.where);
        EXPECT_EQ(w.hasClauses, c.condition != nullptr);
        EXPECT_EQ(w.condition, c.condition ? c.condition : c.where);
        EXPECT_EQ(w.grouping, c.grouping);
        EXPECT_EQ(w.pageable, c.pageable);
        if (c.pageable) {
            EXPECT_EQ(w.orderBy, c.orderBy);
            EXPECT_EQ(w.limit, c.limit);
            EXPECT_EQ(w.offset, c.offset);
        }
    }
}

// ORDER BY, LIMIT, GROUP BY and UNION typed into the condition: the statement runs as built, every
// row of its result once in its order (ties under the ORDER BY and a LIMIT included) whatever the
// chunks, editable by key under ORDER BY and LIMIT, read-only with a reason otherwise.
TEST_F(Browser, ClausesTypedIntoTheCondition) {
    db().execute("CREATE TABLE staff (id INT NOT NULL PRIMARY KEY, grp INT NOT NULL, activ INT NOT NULL)");
    // Few groups, so that the ORDER BY ties a great deal; ids out of the groups' order.
    db().execute("INSERT INTO staff SELECT seq, (seq * 7) MOD 5, seq MOD 2 FROM seq_1_to_120");
    TableBrowser::Options o;
    o.firstChunkRows = 7;
    o.minChunkRows = o.maxChunkRows = 7;
    struct Case {
        const char* where;
        BrowserPaging paging;
        const char* reason;  // part of the read-only reason; empty: editable
        // The same rows in one order for every run: ties broken by the key, as the grid pages them
        // (nullptr: the statement as built, read once).
        const char* same;
    };
    const Case cases[] = {
        {"activ = 1", BrowserPaging::ByKey, "", "activ = 1 ORDER BY id"},
        {"activ = 1 ORDER BY grp DESC", BrowserPaging::Ordered, "", "activ = 1 ORDER BY grp DESC, id"},
        {"activ=1 ORDER BY grp -- the group\nLIMIT 5, 40", BrowserPaging::Ordered, "",
         "activ=1 ORDER BY grp, id LIMIT 5, 40"},
        {"activ = 1 LIMIT 30", BrowserPaging::Ordered, "", "activ = 1 ORDER BY id LIMIT 30"},
        {"1 ORDER BY grp LIMIT 50 ROWS EXAMINED 100000", BrowserPaging::Whole, "", nullptr},
        {"1 GROUP BY grp, activ ORDER BY grp", BrowserPaging::Whole, "GROUP BY", nullptr},
        {"id < 10 UNION SELECT id, grp, activ FROM staff WHERE id > 110", BrowserPaging::Whole, "UNION",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const BrowserQuery query{"staff", c.reason[0] == 'G' ? "grp,activ" : "*", c.where};
        const SqlResult expected = db().queryAll(
            c.same ? BrowserSelectText({query.table, query.columns, c.same}) : BrowserSelectText(query));
        auto b = makeBrowser(o);
        b->open(query);
        EXPECT_EQ(b->plan()->paging, c.paging);
        ASSERT_TRUE(queue.runUntil([&] { return b->countKnown(); }));
        ASSERT_EQ(b->rowCount(), expected.rows.size());
        for (std::size_t p = 0; p < expected.rows.size(); ++p) {
            for (std::size_t i = 0; i < expected.columns.size(); ++i)
                ASSERT_EQ(valueAt(*b, p, i), expected.rows[p][i]) << "position " << p << ", column " << i;
        }
        if (*c.reason == 0) {
            EXPECT_FALSE(b->readOnly()) << b->readOnlyReason();
            continue;
        }
        EXPECT_NE(b->readOnlyReason().find(c.reason), std::string::npos) << b->readOnlyReason();
        EXPECT_THROW(b->setCell(0, 0, std::string("1")), SqlError);
    }

    // Rows under an ORDER BY are edited by their key.
    auto b = makeBrowser(o);
    b->open({"staff", "*", "activ = 1 ORDER BY grp LIMIT 20"});
    ASSERT_EQ(b->plan()->paging, BrowserPaging::Ordered);
    const SqlValue id = valueAt(*b, 12, 0);
    b->setCell(12, 2, std::string("5"));
    EXPECT_EQ(b->post().result, PostResult::Written);
    EXPECT_EQ(serverValue("SELECT activ FROM staff WHERE id=" + *id), "5");
}

}  // namespace
}  // namespace dravn
