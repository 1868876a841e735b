// The window of "Gjenopprett frå mappe …": which dump the chosen folder holds (when it was taken,
// from which server and database) and its tables with their row counts, each ticked; the person
// unticks what is not to be restored and presses "Gjenopprett".
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "console/restore.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace dravn {

class TRestoreDialog : public QDialog {
    Q_OBJECT
  public:
    TRestoreDialog(const DumpFolderContents& folder, QWidget* parent = nullptr);
    // The ticked tables in the folder's order.
    std::vector<std::string> ChosenTables() const;

    QLabel* AboutLabel = nullptr;
    QListWidget* RestoreTables = nullptr;
    QPushButton* RestoreButton = nullptr;
    QPushButton* CancelButton = nullptr;

  private:
    std::vector<std::string> tables_;
};

}  // namespace dravn
