/*
 * Builds the tab holding a single fixed-size button at its top left; this page connects no handler
 * to the button.
 */
#include "forms/server_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "windows/widget_kit.h"

namespace dravn {

TServerPage::TServerPage(PageHost& host, QTabWidget* tabs) : TPage(host, "ServerTab", "Server", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    ServerButton = MakeButton("ServerButton", "Kople til server", this);
    ServerButton->setFixedSize(300, 60);
    layout->addWidget(ServerButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
}

}  // namespace dravn
