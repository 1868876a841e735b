// The tab "Vedlikehald": optimizing, checking and repairing tables, with the server's report in a
// grid.
#pragma once

#include "forms/page.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dravn {

class TMaintenancePage : public TPage {
    Q_OBJECT
  public:
    TMaintenancePage(PageHost& host, QTabWidget* tabs);

    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton4 = nullptr;
    QPushButton* SpeedButton5 = nullptr;
    QLineEdit* eRepairTable = nullptr;
    QCheckBox* NoBlobOpt = nullptr;
    QTableWidget* StringGrid1 = nullptr;
};

}  // namespace dravn
