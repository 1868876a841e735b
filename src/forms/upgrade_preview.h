// The read-only window of "Vis endringar": the statements the table upgrade would run, taken from
// the upgrade's own plan, so that what it shows and what a run does cannot differ.
#pragma once

#include <string>
#include <vector>

#include "windows/dialog.h"

class QLabel;
class QPlainTextEdit;

namespace dravn {

class TUpgradePreviewForm : public TDialogForm {
    Q_OBJECT
  public:
    TUpgradePreviewForm(WindowContext& context, QWidget* parent = nullptr);

    // Shows the statements (one after another, each ended by ";"), or that nothing is missing.
    void ShowStatements(const std::string& database, const std::vector<std::string>& statements);
    // The statements as shown.
    std::string StatementsText() const;
    // The text the window shows for the statements: each with line ends as "\n", ended by one ";"
    // and followed by an empty line.
    static std::string PreviewText(const std::vector<std::string>& statements);

    QLabel* SummaryLabel = nullptr;
    QPlainTextEdit* StatementsMemo = nullptr;
    QPushButton* CloseButton = nullptr;
};

}  // namespace dravn
