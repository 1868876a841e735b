// The tab "Vedlikehald": optimizing, checking and repairing tables, with the server's report in a
// grid.
//
// Each button runs a maintenance operation on the window's runner: one statement per table on a
// connection of its own, with the progress and "Avbryt" in the window's operation panel, while
// the report grows in StringGrid1 table by table. After a run the table state is read anew.
#pragma once

#include <functional>
#include <memory>

#include "forms/page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dravn {

class MaintenanceOperation;

class TMaintenancePage : public TPage, private OperationView {
    Q_OBJECT
  public:
    TMaintenancePage(PageHost& host, QTabWidget* tabs);

    void DatabaseChanged(const TableState& state) override;
    void PageEntered() override;

    // ---- Handlers, named after their controls and events -----------------------------------
    // "Optimaliser tabeller" and "Sjekk tabeller": every table of ServerTables (without the
    // "_blob" tables while NoBlobOpt is ticked), one at a time.
    void SpeedButton2Click();
    void SpeedButton4Click();
    // "Reparer tabell": the table typed in eRepairTable, refused with a message unless it is a
    // plain table name, optionally followed by QUICK, EXTENDED or USE_FRM.
    void SpeedButton5Click();

    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QLineEdit* eRepairTable = nullptr;
    QCheckBox* NoBlobOpt = nullptr;
    QTableWidget* StringGrid1 = nullptr;

  private:
    // Runs the planned statements and shows their report (SQLPostTask).
    void SQLPostTask(Plan<MaintenanceOperation> plan);
    // Adds the report's rows that the grid does not show yet.
    void ShowReport(const MaintenanceOperation& operation);
    void EnableButtons();

    // OperationView: the window's panel shows the progress; the grid follows the report.
    void operationStarted(std::function<void()> stop) override;
    void showProgress(const OperationProgress& progress) override;
    void operationEnded() override;

    // The page's running operation, owned by the runner until its finish function has run.
    const MaintenanceOperation* running_ = nullptr;
    bool hasDatabase_ = false;
};

}  // namespace dravn
