#include "forms/browser_page.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "windows/widget_kit.h"

namespace dravn {

TBrowserPage::TBrowserPage(PageHost& host, QTabWidget* tabs) : TPage(host, "TabSheet4", "Datatabell", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* panel3 = new QFrame(this);
    panel3->setObjectName("Panel3");
    auto* sentence = new QHBoxLayout(panel3);
    sentence->setContentsMargins(0, 0, 0, 0);
    sentence->setSpacing(8);
    SelectEdit = MakeEdit("SelectEdit", panel3);
    SelectEdit->setText("*");
    TableCombo = new QComboBox(panel3);
    TableCombo->setObjectName("TableCombo");
    TableCombo->setEditable(true);
    TableCombo->setInsertPolicy(QComboBox::NoInsert);
    TableCombo->setMinimumWidth(180);
    WhereEdit = MakeEdit("WhereEdit", panel3);
    SpeedButton1 = MakeButton("SpeedButton1", "Oppdater", panel3);
    SpeedButton1->setEnabled(false);
    sentence->addWidget(MakeLabel("Label5", "SELECT", panel3));
    sentence->addWidget(SelectEdit, 1);
    sentence->addWidget(MakeLabel("Label6", "FROM", panel3));
    sentence->addWidget(TableCombo);
    sentence->addWidget(MakeLabel("Label7", "WHERE", panel3));
    sentence->addWidget(WhereEdit, 2);
    sentence->addWidget(SpeedButton1);
    sentence->addWidget(MakeLabel("Label4", "Felt:", panel3));
    layout->addWidget(panel3);

    auto* row = new QHBoxLayout();
    auto* panel4 = new QFrame(this);
    panel4->setObjectName("Panel4");
    panel4->setFixedWidth(220);
    auto* fields = new QVBoxLayout(panel4);
    fields->setContentsMargins(0, 0, 0, 0);
    FieldList = MakeCheckList("FieldList", panel4);
    AddFieldButton = MakeButton("AddFieldButton", "Sjekk og opprett felt", panel4);
    AddFieldButton->setEnabled(false);
    fields->addWidget(FieldList, 1);
    fields->addWidget(AddFieldButton);
    row->addWidget(panel4);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName("DBGrid1");
    row->addWidget(DBGrid1, 1);
    layout->addLayout(row, 1);
}

void TBrowserPage::DatabaseChanged(const TableState& state) {
    ShowFieldList(state.FieldList);
    const QSignalBlocker block(TableCombo);
    TableCombo->clear();
    for (const std::string& name : state.TableCombo)
        TableCombo->addItem(Q(name));
    TableCombo->setCurrentIndex(-1);
}

void TBrowserPage::ShowFieldList(const std::vector<std::string>& names) {
    SetUncheckedItems(FieldList, names);
}

}  // namespace dravn
