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

bool TPage::StartOperation(std::unique_ptr<Operation> operation, OperationRunner::Finished finished) {
    return StartOperation(std::move(operation), host_.StandardOperationView(), std::move(finished));
}

bool TPage::StartOperation(std::unique_ptr<Operation> operation, OperationView& view,
                           OperationRunner::Finished finished) {
    if (host_.Runner().busy()) {
        Forms().ui().showMessage(kOperationRunningMessage);
        return false;
    }
    return host_.Runner().start(std::move(operation), view, std::move(finished));
}

}  // namespace dravn
