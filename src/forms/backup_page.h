// The tab "Sikkerheitskopiering": dated copies of chosen tables on the server, their removal,
// dumps to a folder and copies to the workstation's own server.
#pragma once

#include "forms/page.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace dravn {

class TBackupPage : public TPage {
    Q_OBJECT
  public:
    TBackupPage(PageHost& host, QTabWidget* tabs);

    void DatabaseChanged(const TableState& state) override;

    QLabel* Label14 = nullptr;
    QListWidget* BackupTables = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* CopyTablesOnServerButton = nullptr;
    QPushButton* RemoveBackupButton = nullptr;
    QPushButton* CopyTablesToDiskButton = nullptr;
    QPushButton* CopyToLocalServer = nullptr;
};

}  // namespace dravn
