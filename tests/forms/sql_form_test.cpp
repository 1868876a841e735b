// The directory's status window as a lookup shows it: made on first use, the texts of the lookup
// in it while the wait cursor is on, and gone when the lookup ends.
#include "forms/sql_form.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/text_date.h"
#include "support/forms_fixture.h"

namespace dravn::test {
namespace {

class SqlFormTest : public FormsTest {};

// The real window, with what it showed recorded.
class RecordingSQLform : public TSQLform {
  public:
    using TSQLform::TSQLform;
    // Lets the real window set the text first, then records what the label shows, whether the
    // window is visible and whether the override cursor is the wait cursor.
    void SetStatusText(const std::string& text) override {
        TSQLform::SetStatusText(text);
        shown.push_back(
            {MessageLabel->text().toStdString(), isVisible(),
             QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor});
    }
    // Defaulted equality lets the whole record list be compared with one EXPECT_EQ.
    struct Shown {
        std::string text;
        bool visible;
        bool waitCursor;
        bool operator==(const Shown&) const = default;
    };
    // Static, since the factory builds the window and the test holds no pointer to it. It outlives
    // each test, so it is cleared before the part being checked.
    static inline std::vector<Shown> shown;
};

TEST_F(SqlFormTest, StatusWindowComesWithTheFirstTextAndGoesWithTheClose) {
    forms();
    QtUserInteraction qtui(host);
    qtui.Attach(forms().windows);
    UseDirectoryStatusWindow(qtui, forms().windows);
    EXPECT_EQ(qtui.CurrentStatusWindow(), nullptr);

    // The first show makes the window: visible, not modal, with its opening text and a picture.
    qtui.showStatusWindow();
    auto* window = dynamic_cast<TSQLform*>(qtui.CurrentStatusWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->MessageLabel->text(), "Koplar til Brenmoto, vent litt .....");
    EXPECT_FALSE(window->GreenCat->pixmap().isNull());

    // Passing true turns the wait cursor on, and the same window takes the new text.
    qtui.showStatus("Koplar til tenar ...", true);
    EXPECT_EQ(qtui.CurrentStatusWindow(), window);
    EXPECT_EQ(window->MessageLabel->text(), "Koplar til tenar ...");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    qtui.showStatus("Innstillingane dine er henta.", false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Closing while the wait cursor is on must also remove the cursor, and no TSQLform may remain
    // among the top-level widgets.
    qtui.showStatus("Henter innstillingane dine ....", true);
    qtui.closeStatusWindow();
    EXPECT_EQ(qtui.CurrentStatusWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TSQLform*>(w), nullptr);
}

TEST_F(SqlFormTest, ALookupShowsItsWorkInTheWindow) {
    DRAVN_REQUIRE_SERVERS();
    // The demo directory of the test servers on "localhost".
    host.args = {"test", "--debug"};
    // Listed so that the check at the end fails if this password shows up in the log.
    secrets.push_back("Demo-2026");
    forms();
    QtUserInteraction qtui(host);
    qtui.Attach(forms().windows);
    qtui.SetStatusWindowFactory([this] { return std::make_unique<RecordingSQLform>(forms().windows); });
    // A foundation of its own on qtui, so that the lookup's status texts go through the recording
    // window.
    Foundation f(host, qtui);
    f.Start();
    Session s(f);
    s.PrepareDatabaseConnection();
    // Drops what the start and the connection preparation showed, so that only the lookup's own
    // texts are compared.
    RecordingSQLform::shown.clear();

    ASSERT_TRUE(s.Directory.LookupUserInDirectory("kari@demofirma.no", "Demo-2026", ""));
    using Shown = RecordingSQLform::Shown;
    // Four texts, each with the window visible. The wait cursor is on in the first and third only.
    EXPECT_EQ(RecordingSQLform::shown, (std::vector<Shown>{{"Koplar til tenar ...", true, true},
                                                           {"Koplar til tenar ...", true, false},
                                                           {"Henter innstillingane dine ....", true, true},
                                                           {"Innstillingane dine er henta.", true, false}}));
    EXPECT_EQ(qtui.CurrentStatusWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ExpectNoSecretLogged(f.log().LogList(), secrets);
}

}  // namespace
}  // namespace dravn::test
