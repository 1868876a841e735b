// The tab "Replikering": the database on the workstation's own server brought up to date from the
// company server, row by row by id and updated.
#pragma once

#include "forms/page.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace dravn {

class TReplicatePage : public TPage {
    Q_OBJECT
  public:
    TReplicatePage(PageHost& host, QTabWidget* tabs);

    // The two ends of the replication are shown afresh each time the tab is entered.
    void PageEntered() override;
    void DatabaseChanged(const TableState& state) override;

    // The workstation's server and the database there (the company database's name).
    const ConnectOptions& LocalConnectionSettings() const { return local_; }

    QLineEdit* RemoteReplServer = nullptr;
    QLineEdit* RemoteReplDatabase = nullptr;
    QLineEdit* LocalReplServer = nullptr;
    QLineEdit* LocalReplDatabase = nullptr;
    QPushButton* ReplicateButton = nullptr;
    QCheckBox* ReplBlob = nullptr;
    QFrame* ProgressPanel = nullptr;
    QLabel* TableLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* IDLabel = nullptr;
    QProgressBar* ProgressBar2 = nullptr;

  private:
    void ShowEnds();

    ConnectOptions local_;
    std::string database_;
};

}  // namespace dravn
