// The tab "Tabellar": the schema's tables against the database's tables, the table upgrade with
// its preview, the two document-storage conversions and their example statements.
#pragma once

#include <QStringList>
#include <memory>

#include "forms/page.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace dravn {

class TUpgradePreviewForm;

class TTablesPage : public TPage {
    Q_OBJECT
  public:
    TTablesPage(PageHost& host, QTabWidget* tabs);
    ~TTablesPage() override;

    void DatabaseChanged(const TableState& state) override;

    // The upgrade runs on the window's runner: progress per table, "Avbryt" between tables; the
    // table state is refreshed and the summary shown when it ends.
    void CreateTableButtonClick();
    // "Vis endringar": the statements the upgrade would run, in a read-only window.
    void PreviewButtonClick();
    void ServerTablesDblClick();
    void BigBlobButtonClick();
    void SplitBlobButtonClick();

    QLabel* Label2 = nullptr;
    QListWidget* DravnTables = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ServerTables = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* CreateTableButton = nullptr;
    QPushButton* PreviewButton = nullptr;
    QLabel* Label10 = nullptr;
    QPushButton* BigBlobButton = nullptr;
    QLabel* BigBlobText = nullptr;
    QLabel* BigBlobLabel = nullptr;
    QPushButton* SplitBlobButton = nullptr;
    QLabel* SplitBlobText = nullptr;
    QLabel* SplitBlobLabel = nullptr;
    QLabel* Label13 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label28 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    // The preview window, made on first use.
    std::unique_ptr<TUpgradePreviewForm> Preview;

  private:
    // Runs a document-storage plan: its operation on the runner, the refresh it asks for.
    void RunDocumentPlan(Plan<Operation> plan);
};

}  // namespace dravn
