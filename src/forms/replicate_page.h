// The tab "Replikering": the database on the workstation's own server brought up to date from the
// company server, row by row by id and updated.
#pragma once

#include <memory>
#include <vector>

#include "console/replication.h"
#include "forms/page.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace dravn {

// The page is the view of its own run: the table and the tables bar, then the comparison and the
// rows written, with "Avbryt".
class TReplicatePage : public TPage, public OperationView {
    Q_OBJECT
  public:
    TReplicatePage(PageHost& host, QTabWidget* tabs);

    // The two ends of the replication are shown afresh each time the tab is entered.
    void PageEntered() override;
    void DatabaseChanged(const TableState& state) override;

    // Plans on the window thread (the local password, the refusal of the same server, the offer to
    // create what the local server lacks) and runs the replication on the window's runner; at the
    // end the summary per table is shown in ReplSummary and the totals in a message.
    void ReplicateButtonClick();
    // Ticked: says that documents take long and how else to get them.
    void ReplBlobClick();

    // The workstation's server and the database there (the company database's name).
    const ConnectOptions& LocalConnectionSettings() const { return local_; }

    void operationStarted(std::function<void()> stop) override;
    void showProgress(const OperationProgress& progress) override;
    void operationEnded() override;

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
    TStopButton* CancelButton = nullptr;
    // The last run's summary for the tables where there were rows: table, new, overwritten, kept
    // (local newer or equal), local only.
    QTableWidget* ReplSummary = nullptr;

  private:
    void ShowEnds();
    void ShowSummary(const std::vector<TableReplication>& report);

    ConnectOptions local_;
    std::string database_;
};

}  // namespace dravn
