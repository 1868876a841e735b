#include "forms/replicate_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

TReplicatePage::TReplicatePage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "Replicate", "Replikering", tabs) {
    local_.server = "localhost";
    local_.user = "root";
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    auto* row = new QHBoxLayout();
    row->setSpacing(24);
    auto makeReadOnly = [this](const QString& name) {
        QLineEdit* e = MakeEdit(name, this);
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setMinimumWidth(180);
        e->setMaximumWidth(300);
        return e;
    };
    auto* from = new QVBoxLayout();
    RemoteReplServer = makeReadOnly("RemoteReplServer");
    RemoteReplDatabase = makeReadOnly("RemoteReplDatabase");
    AddLabelled(from, "Label8", "Frå server:", RemoteReplServer);
    AddLabelled(from, "Label24", "Database:", RemoteReplDatabase);
    auto* middle = new QVBoxLayout();
    ReplicateButton = MakeButton("ReplicateButton", "REPLIKÈR -->", this, 180);
    ReplicateButton->setEnabled(false);
    ReplBlob = new QCheckBox("Replikér dokument", this);
    ReplBlob->setObjectName("ReplBlob");
    middle->addStretch(1);
    middle->addWidget(ReplicateButton);
    middle->addWidget(ReplBlob);
    middle->addStretch(1);
    auto* to = new QVBoxLayout();
    LocalReplServer = makeReadOnly("LocalReplServer");
    LocalReplDatabase = makeReadOnly("LocalReplDatabase");
    AddLabelled(to, "Label23", "Til server:", LocalReplServer);
    AddLabelled(to, "Label25", "Database:", LocalReplDatabase);
    row->addLayout(from, 1);
    row->addLayout(middle);
    row->addLayout(to, 1);
    layout->addLayout(row);

    ProgressPanel = new QFrame(this);
    ProgressPanel->setObjectName("ProgressPanel");
    auto* progress = new QVBoxLayout(ProgressPanel);
    TableLabel = MakeLabel("TableLabel", "Tabell:", ProgressPanel);
    ProgressBar1 = new QProgressBar(ProgressPanel);
    ProgressBar1->setObjectName("ProgressBar1");
    IDLabel = MakeLabel("IDLabel", "ID:", ProgressPanel);
    ProgressBar2 = new QProgressBar(ProgressPanel);
    ProgressBar2->setObjectName("ProgressBar2");
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    progress->addWidget(TableLabel);
    progress->addWidget(ProgressBar1);
    progress->addWidget(IDLabel);
    progress->addWidget(ProgressBar2);
    ProgressPanel->hide();
    layout->addWidget(ProgressPanel);
    layout->addStretch(1);
}

void TReplicatePage::DatabaseChanged(const TableState& state) {
    database_ = state.Database;
    ShowEnds();
}

void TReplicatePage::PageEntered() {
    ShowEnds();
}

void TReplicatePage::ShowEnds() {
    Session& session = Forms().session;
    // The workstation's database carries the company database's name.
    const std::string database = session.DatabaseConnection.isOpen() ? database_ : std::string();
    local_.database = database;
    LocalReplServer->setText(Q(local_.server));
    LocalReplDatabase->setText(Q(local_.database));
    RemoteReplServer->setText(Q(session.ConnectionSettings.Server));
    RemoteReplDatabase->setText(Q(database));
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
}

}  // namespace dravn
