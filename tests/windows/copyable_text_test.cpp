// The window that shows a text to copy (a password shown once): the text stands selected and
// cannot be changed, "Kopier" puts exactly it on the clipboard, and Enter closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/window_fixture.h"
#include "windows/copyable_text.h"
#include "windows/qt_user_interaction.h"

namespace dravn::test {
namespace {

class CopyableTextTest : public WindowTest {
  protected:
    CopyableTextTest() { qtui.Attach(context); }
    QtUserInteraction qtui{host};
};

TEST_F(CopyableTextTest, TextIsSelectedReadOnlyAndCopied) {
    QApplication::clipboard()->clear();
    QString selected, afterTyping, copied;
    bool readOnly = false;
    OnModal([&](QWidget* modal) {
        auto* text = modal->findChild<QLineEdit*>("eText");
        readOnly = text->isReadOnly();
        selected = text->selectedText();
        QTest::keyClicks(text, "x");
        afterTyping = text->text();
        modal->findChild<QPushButton*>("CopyButton")->click();
        copied = QApplication::clipboard()->text();
        QTest::keyClick(KeyTarget(), Qt::Key_Return);
    });
    qtui.showCopyableText("Passordet blir vist berre no.", "Xy7q Pz2L", "Passordet til root");
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(selected, "Xy7q Pz2L");
    EXPECT_EQ(afterTyping, "Xy7q Pz2L");
    EXPECT_EQ(copied, "Xy7q Pz2L");
}

}  // namespace
}  // namespace dravn::test
