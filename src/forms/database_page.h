// The tab "Database": the list of the server's databases, the choice of the company database,
// creating a new one from the schema and removing one.
#pragma once

#include <string>
#include <vector>

#include "forms/page.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace dravn {

class TDatabasePage : public TPage {
    Q_OBJECT
  public:
    TDatabasePage(PageHost& host, QTabWidget* tabs);

    // Fills eDatabase with the server's databases (without the system databases unless
    // ShowSystemDatabases is ticked, which also keeps the typed text).
    void LoadDatabaseList();
    void ShowSystemDatabasesClick();
    // True when the items of eDatabase hold the name (letter case ignored).
    bool DatabaseListed(const std::string& name) const;
    std::vector<std::string> DatabaseItems() const;
    // The drop-down list of eDatabase closed with the item at index chosen (-1: none).
    void eDatabaseCloseUp(int index);
    void eDatabaseChange();
    void CreateDatabaseButtonClick();
    void Label1DblClick();
    void DropDatabaseButtonClick();
    // Empties the list and the text (before a new logon).
    void ClearDatabaseList();

    QLabel* Label1 = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* eDatabase = nullptr;
    QPushButton* CreateDatabaseButton = nullptr;
    QPushButton* DropDatabaseButton = nullptr;
    QPushButton* Button1 = nullptr;
    QCheckBox* ShowSystemDatabases = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace dravn
