// The tab "Tabellar": the schema's tables against the database's tables, the table upgrade with
// its preview, the two document-storage conversions and their example statements.
#pragma once

#include <QStringList>

#include "forms/page.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace dravn {

class TTablesPage : public TPage {
    Q_OBJECT
  public:
    TTablesPage(PageHost& host, QTabWidget* tabs);

    void DatabaseChanged(const TableState& state) override;

    void CreateTableButtonClick();
    void ServerTablesDblClick();

    // The lines of the two example memos.
    static QStringList Memo1Lines();
    static QStringList Memo2Lines();

    QLabel* Label2 = nullptr;
    QListWidget* DravnTables = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* ServerTables = nullptr;
    QLabel* Label12 = nullptr;
    QPushButton* CreateTableButton = nullptr;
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
};

}  // namespace dravn
