/*
 * Builds the restore window from what the folder was found to hold. The label describes the dump
 * from its manifest, or says that only row counts can be checked. Each folder table becomes a
 * checkable list row, and ChosenTables maps the ticked rows back to table names.
 */
#include "forms/restore_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/qt_text.h"

namespace dravn {

TRestoreDialog::TRestoreDialog(const DumpFolderContents& folder, QWidget* parent) : QDialog(parent) {
    setObjectName("RestoreDialog");
    setWindowTitle("Gjenopprett frå mappe");
    auto* layout = new QVBoxLayout(this);
    std::string about = "Mappe: " + folder.folder + "\n";
    // A manifest is optional; without one the text states that the rows are counted but not their
    // content.
    if (folder.manifest) {
        about += "Dump av databasa " + folder.manifest->database + " på " + folder.manifest->server +
                 ", teken " + folder.manifest->started + " (UTC)";
    } else {
        about +=
            "Dumpen har ikkje manifest (frå ein eldre versjon): radtala blir kontrollerte, men ikkje "
            "innhaldet.";
    }
    AboutLabel = new QLabel(Q(about), this);
    AboutLabel->setObjectName("AboutLabel");
    AboutLabel->setWordWrap(true);
    layout->addWidget(AboutLabel);
    RestoreTables = new QListWidget(this);
    RestoreTables->setObjectName("RestoreTables");
    for (const FolderTable& t : folder.tables) {
        std::string text = t.table;
        // Without expected data only the table name is shown. A view gets a note that it is not
        // restored; a table gets its row count, with "rad" for exactly one and "rader" otherwise.
        if (t.expected)
            text += t.expected->isView ? "  (vy, blir ikkje lagd inn)"
                                       : "  (" + std::to_string(t.expected->rows) +
                                             (t.expected->rows == 1 ? " rad)" : " rader)");
        auto* item = new QListWidgetItem(Q(text), RestoreTables);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Views start unticked and everything else starts ticked; the person can still change
        // either.
        item->setCheckState(t.expected && t.expected->isView ? Qt::Unchecked : Qt::Checked);
        // tables_ is kept in step with the list rows, so list index i names table i without
        // parsing the item text, which carries the added suffix.
        tables_.push_back(t.table);
    }
    layout->addWidget(RestoreTables, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    RestoreButton = new QPushButton("Gjenopprett", this);
    RestoreButton->setObjectName("RestoreButton");
    RestoreButton->setDefault(true);
    CancelButton = new QPushButton("Avbryt", this);
    CancelButton->setObjectName("CancelButton");
    buttons->addWidget(RestoreButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // The dialog only accepts or rejects; the caller reads ChosenTables after an accept.
    connect(RestoreButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
}

std::vector<std::string> TRestoreDialog::ChosenTables() const {
    std::vector<std::string> chosen;
    // The result keeps the folder's order, and it is empty when nothing is ticked.
    for (int i = 0; i < RestoreTables->count(); ++i)
        if (RestoreTables->item(i)->checkState() == Qt::Checked)
            chosen.push_back(tables_[static_cast<std::size_t>(i)]);
    return chosen;
}

}  // namespace dravn
