// The table browser's grid model under a real table view on the offscreen platform: rows read in
// chunks as the view shows them, and edits written through the browser.
#include "forms/browser_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include "support/scripted_interaction.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

// Runs the event loop until the condition holds; false after ten seconds.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class BrowserModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        scratch = std::make_unique<test::ScratchDatabase>(test::CompanyRoot(), "dvt_grid");
    }
    TableBrowser::Options options() {
        TableBrowser::Options o;
        o.connect = scratch->options();
        o.firstChunkRows = 100;
        o.minChunkRows = o.maxChunkRows = 100;
        return o;
    }
    SqlConnection& db() { return scratch->admin(); }
    std::unique_ptr<test::ScratchDatabase> scratch;
};

TEST_F(BrowserModelTest, ReadsOnlyTheChunksTheViewShows) {
    db().execute("CREATE TABLE big (id INT NOT NULL PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM");
    db().execute("INSERT INTO big SELECT seq, CONCAT('r', seq) FROM seq_1_to_20000");
    BrowserModel model(options());
    QTableView view;
    view.resize(500, 400);
    view.setModel(&model);
    model.open({"big", "*", ""});
    view.show();
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "v");

    // Opening shows the first rows from the first chunk; the count comes afterwards.
    EXPECT_EQ(model.index(0, 1).data().toString(), "r1");
    ASSERT_TRUE(WaitFor([&] { return model.rowCount() == 20000; }));
    QApplication::processEvents();
    EXPECT_EQ(model.browser().chunksRead(), 1u);
    EXPECT_EQ(model.browser().heldRows(), 100u);

    // Scrolling to the end reads the rows at the end, not those in between.
    view.scrollToBottom();
    ASSERT_TRUE(WaitFor([&] { return model.index(19999, 1).data().toString() == "r20000"; }));
    EXPECT_LE(model.browser().chunksRead(), 3u);
    EXPECT_LE(model.browser().heldRows(), 300u);

    // So does a jump into the middle with the scroll bar.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    int middle = view.rowAt(view.viewport()->height() / 2);
    ASSERT_GT(middle, 5000);
    ASSERT_TRUE(WaitFor(
        [&] { return model.index(middle, 1).data().toString() == "r" + QString::number(middle + 1); }));
    EXPECT_LE(model.browser().heldRows(), 500u);
}

TEST_F(BrowserModelTest, ShowsAndEditsExactValues) {
    db().execute(
        "CREATE TABLE items (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), doc MEDIUMBLOB, "
        "total FLOAT(15,2), flags BIT(10))");
    db().execute(
        "INSERT INTO items VALUES (1, NULL, REPEAT('x', 5000), 1234567.88, b'1000000001'), (2, '', NULL, "
        "NULL, 9)");
    db().execute("CREATE VIEW names AS SELECT name FROM items");
    BrowserModel model(options());
    test::ScriptedInteraction ui;
    model.setUserInteraction(&ui);
    model.open({"items", "*", ""});
    ASSERT_EQ(model.rowCount(), 2);

    // NULL and the empty text look different; a blob shows its size.
    EXPECT_TRUE(model.index(0, 1).data(BrowserModel::kNullRole).toBool());
    EXPECT_FALSE(model.index(1, 1).data(BrowserModel::kNullRole).toBool());
    EXPECT_NE(model.index(0, 1).data().toString(), model.index(1, 1).data().toString());
    EXPECT_EQ(model.index(0, 2).data().toString(), "(BLOB 4,9 KB)");
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    // A FLOAT(15,2) shows its two decimals; confirming the editor as it opened writes nothing.
    EXPECT_EQ(model.index(0, 3).data().toString(), "1234567.88");
    EXPECT_TRUE(model.setData(model.index(0, 3), model.index(0, 3).data(Qt::EditRole)));
    EXPECT_FALSE(model.browser().editedRow());
    // A BIT shows the number its bits make, and the number typed is written.
    EXPECT_EQ(model.index(0, 4).data().toString(), "513");
    EXPECT_EQ(model.index(1, 4).data().toString(), "9");
    EXPECT_TRUE(model.setData(model.index(0, 4), model.index(0, 4).data(Qt::EditRole)));
    EXPECT_FALSE(model.browser().editedRow());
    EXPECT_TRUE(model.setData(model.index(0, 4), QString("1023")));
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(db().queryValue("SELECT flags + 0 FROM items WHERE id=1"), "1023");
    EXPECT_EQ(model.index(0, 4).data().toString(), "1023");

    // An editor confirmed empty leaves NULL as it is; the value role sets the empty text exactly.
    EXPECT_TRUE(model.setData(model.index(0, 1), QString()));
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(db().queryValue("SELECT ISNULL(name) FROM items WHERE id=1"), "1");
    EXPECT_TRUE(model.setData(model.index(0, 1), QByteArray(""), BrowserModel::kValueRole));
    EXPECT_TRUE(model.setData(model.index(1, 1), QByteArray(), BrowserModel::kValueRole));  // writes row 1
    EXPECT_EQ(
        db().queryValue("SELECT CONCAT(name, '/', ISNULL((SELECT name FROM items WHERE id=2))) FROM items "
                        "WHERE id=1"),
        "/0");
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(db().queryValue("SELECT ISNULL(name) FROM items WHERE id=2"), "1");

    // Typed text; a row changed on the server meanwhile is reported, not overwritten.
    db().execute("UPDATE items SET name='theirs' WHERE id=2");
    EXPECT_TRUE(model.setData(model.index(1, 1), QString("mine")));
    EXPECT_FALSE(model.submit());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(db().queryValue("SELECT name FROM items WHERE id=2"), "theirs");
    // The grid shows the server's value; the change is marked and kept in the tip and the editor.
    EXPECT_EQ(model.index(1, 1).data().toString(), "theirs");
    EXPECT_TRUE(model.index(1, 1).data(Qt::ToolTipRole).toString().contains("mine"));
    EXPECT_EQ(model.index(1, 1).data(Qt::EditRole).toString(), "mine");
    model.revert();
    EXPECT_EQ(model.index(1, 1).data().toString(), "theirs");

    // A new row, and a row deleted after the question.
    ASSERT_TRUE(model.insertNewRow(2));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.setData(model.index(2, 1), QString("ny")));
    EXPECT_TRUE(model.submit());
    EXPECT_EQ(model.index(2, 0).data().toString(), "3");
    ui.yesNoAnswers = {true};
    EXPECT_TRUE(model.deleteRow(0, ui));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(db().queryValue("SELECT GROUP_CONCAT(id ORDER BY id) FROM items"), "2,3");

    // A view is read-only.
    model.open({"names", "*", ""});
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(QString::fromStdString(model.browser().readOnlyReason()).isEmpty());
}

// Qt's own checker of models watches the model through everything the grid does to it: the count
// coming in, scrolling, chunks arriving, edits, a conflict, new and deleted rows, a refresh.
TEST_F(BrowserModelTest, KeepsQtsRulesForModels) {
    db().execute(
        "CREATE TABLE big (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, v VARCHAR(20)) ENGINE=MyISAM");
    db().execute("INSERT INTO big SELECT seq, CONCAT('r', seq) FROM seq_1_to_3000");
    static std::vector<std::string> complaints;
    complaints.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && QString(context.category).startsWith("qt.modeltest"))
                complaints.push_back(text.toStdString());
        });
    {
        BrowserModel model(options());
        test::ScriptedInteraction ui;
        model.setUserInteraction(&ui);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QTableView view;
        view.resize(500, 300);
        view.setModel(&model);
        view.show();
        model.open({"big", "*", ""});
        ASSERT_TRUE(WaitFor([&] { return model.rowCount() == 3000; }));
        for (int value : {1000, 0, 1, 3000, 1500}) {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * value / 3000);
            const int row = std::max(0, view.rowAt(0));
            ASSERT_TRUE(WaitFor([&] { return model.index(row, 1).data() != QString("…"); })) << row;
        }
        const int row = view.rowAt(0);
        EXPECT_TRUE(model.setData(model.index(row, 1), QString("edited")));
        EXPECT_TRUE(model.submit());
        db().execute("UPDATE big SET v='theirs' WHERE id=" + std::to_string(row + 2));
        EXPECT_TRUE(model.setData(model.index(row + 1, 1), QString("mine")));
        EXPECT_FALSE(model.submit());
        EXPECT_TRUE(model.index(row + 1, 1).data(BrowserModel::kConflictRole).toBool());
        model.revert();
        ASSERT_TRUE(model.insertNewRow(row));
        EXPECT_TRUE(model.setData(model.index(row, 1), QString("new")));
        EXPECT_TRUE(model.submit());
        ASSERT_TRUE(model.insertNewRow(5));
        model.revert();  // a new row never written leaves again
        ui.yesNoAnswers = {true, true};
        EXPECT_TRUE(model.deleteRow(row + 3, ui));
        EXPECT_TRUE(model.deleteRow(2999, ui));
        EXPECT_EQ(model.rowCount(), 2999);
        view.scrollToBottom();
        ASSERT_TRUE(WaitFor([&] { return model.index(2998, 1).data() != QString("…"); }));
        model.refresh();
        ASSERT_TRUE(WaitFor([&] { return model.rowCount() == 2999 && model.browser().countKnown(); }));
        model.close();
        EXPECT_EQ(model.rowCount(), 0);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
}  // namespace dravn
