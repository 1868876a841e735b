/*
 * Base behaviour of the tab pages: registration in the tabs, no-op event handlers, consent to
 * every connection close, and refusal with a message while the runner is busy.
 */
#include "forms/page.h"

#include <QTabWidget>

namespace dravn {

TPage::TPage(PageHost& host, const QString& name, const QString& caption, QTabWidget* tabs)
    : QWidget(tabs), host_(host) {
    setObjectName(name);
    tabs->addTab(this, caption);
}

void TPage::DatabaseChanged(const TableState&) {}

void TPage::PageEntered() {}

bool TPage::ConnectionClosing() {
    return true;
}

bool TPage::RefusedWhileBusy() {
    if (!host_.Runner().busy())
        return false;
    Forms().ui().showMessage(kOperationRunningMessage);
    return true;
}

}  // namespace dravn
