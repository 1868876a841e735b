// The tab "Datatabell": the rows of any table or view of the current database in an editable grid,
// with a chosen column list and condition.
#pragma once

#include <string>
#include <vector>

#include "forms/page.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace dravn {

class TBrowserPage : public TPage {
    Q_OBJECT
  public:
    TBrowserPage(PageHost& host, QTabWidget* tabs);

    void DatabaseChanged(const TableState& state) override;
    // Shows the names, all unticked, in FieldList (the field list other tabs share).
    void ShowFieldList(const std::vector<std::string>& names);

    QLineEdit* SelectEdit = nullptr;
    QComboBox* TableCombo = nullptr;
    QLineEdit* WhereEdit = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QListWidget* FieldList = nullptr;
    QPushButton* AddFieldButton = nullptr;
    QTableWidget* DBGrid1 = nullptr;
};

}  // namespace dravn
