/*
 * Builds the tab that shows the host's schema script in a memo; the text is set once, when the
 * page is constructed.
 */
#include "forms/schema_page.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "schema/catalogue.h"
#include "windows/widget_kit.h"

namespace dravn {

TSchemaPage::TSchemaPage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "TabSheet7", "SQL CREATE CODE", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // Created with no lines, then filled with the script.
    SQLCreateMemo = MakeMemo("SQLCreateMemo", this, {});
    SQLCreateMemo->setPlainText(Q(host_.Script().text()));
    layout->addWidget(SQLCreateMemo);
}

}  // namespace dravn
