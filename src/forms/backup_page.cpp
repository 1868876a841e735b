#include "forms/backup_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

TBackupPage::TBackupPage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "TabSheet1", "Sikkerheitskopiering", tabs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    auto* panel13 = new QFrame(this);
    panel13->setObjectName("Panel13");
    panel13->setFixedWidth(280);
    auto* left = new QVBoxLayout(panel13);
    left->setContentsMargins(0, 0, 0, 0);
    Label14 = MakeLabel("Label14", "Tabeller:", panel13);
    BackupTables = MakeCheckList("BackupTables", panel13);
    Button6 = MakeButton("Button6", "Merk / fjern merker på alle", panel13);
    left->addWidget(Label14);
    left->addWidget(BackupTables, 1);
    left->addWidget(Button6);
    layout->addWidget(panel13);

    auto* right = new QVBoxLayout();
    right->setSpacing(18);
    auto add = [&](QPushButton*& button, const QString& name, const QString& caption,
                   const QString& labelName, const QString& text) {
        button = MakeButton(name, caption, this);
        right->addLayout(ButtonWithText(button, MakeLabel(labelName, text, this), 320));
    };
    add(CopyTablesOnServerButton, "CopyTablesOnServerButton", "Kopier valde tabellar på server", "Label15",
        "Valgte tabeller blir kopier på server med med tabellnavnet utvidet med backup_dv6 og dato");
    add(RemoveBackupButton, "RemoveBackupButton", "Fjern tabellar som er kopiert på server", "Label16",
        "Fjerner alle tabellar som inneheld \"backup_dv6\" i tabellnamnet.");
    add(CopyTablesToDiskButton, "CopyTablesToDiskButton", "Kopier valde tabellar lokalt på disk", "Label17",
        "Tabellene blir kopiert lokalt til disk i en mappe som velges før kopiering.");
    add(CopyToLocalServer, "CopyToLocalServer", "Kopierer valde tabellar til lokal server", "Label22",
        "Valde tabellar blir kopiert til lokal server (localhost) med same databasenamn.");
    right->addStretch(1);
    layout->addLayout(right, 1);
    for (QPushButton* b :
         {Button6, CopyTablesOnServerButton, RemoveBackupButton, CopyTablesToDiskButton, CopyToLocalServer})
        b->setEnabled(false);
    // A double click shows the table's columns in the browser's field list.
    connect(BackupTables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        host_.ShowFieldList(Forms().session.DatabaseConnection.fieldNames(S(item->text())));
    });
}

void TBackupPage::DatabaseChanged(const TableState& state) {
    SetUncheckedItems(BackupTables, state.BackupTables);
}

}  // namespace dravn
