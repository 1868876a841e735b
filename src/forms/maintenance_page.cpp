#include "forms/maintenance_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "windows/widget_kit.h"

namespace dravn {

TMaintenancePage::TMaintenancePage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "TabSheet3", "Vedlikehald", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    auto* top = new QVBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    SpeedButton2 = MakeButton("SpeedButton2", "Optimaliser tabeller", panel1);
    SpeedButton4 = MakeButton("SpeedButton4", "Sjekk tabeller", panel1);
    SpeedButton5 = MakeButton("SpeedButton5", "Reparer tabell", panel1);
    top->addLayout(
        ButtonWithText(SpeedButton2,
                       MakeLabel("Label26",
                                 "Denne rutina optimaliserar tabellane i databasa. Data blir pakket "
                                 "betre for å spare plass, og indeksane blir reorganisert slik at "
                                 "tilgangen til data blir raskare.",
                                 panel1),
                       240));
    top->addLayout(ButtonWithText(
        SpeedButton4, MakeLabel("Label27", "Denne rutina sjekkar tabellar for feil.", panel1), 240));
    auto* repair = new QHBoxLayout();
    repair->setSpacing(16);
    SpeedButton5->setFixedWidth(240);
    eRepairTable = MakeEdit("eRepairTable", panel1);
    eRepairTable->setMaximumWidth(300);
    auto* repairEdit = new QVBoxLayout();
    AddLabelled(repairEdit, "eRepairTableLabel", "Namn på tabell som skal repareres:", eRepairTable);
    repair->addWidget(SpeedButton5, 0, Qt::AlignBottom);
    repair->addLayout(repairEdit, 1);
    repair->addStretch(0);
    top->addLayout(repair);
    NoBlobOpt = new QCheckBox("Ikkje sjekk document_blob-filer", panel1);
    NoBlobOpt->setObjectName("NoBlobOpt");
    NoBlobOpt->setChecked(true);
    top->addWidget(NoBlobOpt);
    layout->addWidget(panel1);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(StringGrid1, 1);
    for (QPushButton* b : {SpeedButton2, SpeedButton4, SpeedButton5})
        b->setEnabled(false);
}

}  // namespace dravn
