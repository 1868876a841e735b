/*
 * Builds the read-only dialog that lists the statements the table upgrade would run. The
 * constructor lays out a summary label, a memo that takes the spare height, and a right-aligned
 * close button that serves as both default and cancel button. ShowStatements picks the summary by
 * whether the list is empty and fills the memo through PreviewText. StatementsText reads the memo
 * back, so it returns the normalised text that was last shown.
 */
#include "forms/upgrade_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "windows/widget_kit.h"

namespace dravn {

TUpgradePreviewForm::TUpgradePreviewForm(WindowContext& context, QWidget* parent)
    : TDialogForm(context, "UpgradePreviewForm", parent) {
    SetHeaderText("Endringar i tabellane");
    auto* layout = static_cast<QVBoxLayout*>(ClientPanel->layout());
    layout->setContentsMargins(16, 12, 16, 12);
    SummaryLabel = MakeLabel("SummaryLabel", "", ClientPanel, true);
    StatementsMemo = MakeMemo("StatementsMemo", ClientPanel, {});
    StatementsMemo->setMinimumSize(640, 360);
    CloseButton = MakeButton("CloseButton", "Lukk", ClientPanel, 120);
    layout->addWidget(SummaryLabel);
    layout->addWidget(StatementsMemo, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(CloseButton);
    layout->addLayout(row);
    SetDefaultButton(CloseButton);
    SetCancelButton(CloseButton);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    resize(760, 520);
}

void TUpgradePreviewForm::ShowStatements(const std::string& database,
                                         const std::vector<std::string>& statements) {
    // An empty list still names the database, and the memo is emptied, since PreviewText of no
    // statements is the empty string.
    if (statements.empty()) {
        SummaryLabel->setText(Q("Ingen tabellar eller felt manglar i databasa " + database +
                                ". Oppgraderinga vil ikkje endre noko."));
    } else {
        SummaryLabel->setText(Q("Desse " + std::to_string(statements.size()) +
                                " setningane vil bli køyrde i databasa " + database +
                                " av \"Sjekk og oppgrader tabellar\". Ingenting er endra enno."));
    }
    StatementsMemo->setPlainText(Q(PreviewText(statements)));
}

// Example: "ALTER TABLE t ADD x INT;\r\n" loses its "\r", then its trailing "\n" and ";", and
// comes out as "ALTER TABLE t ADD x INT;\n\n". Only the end is trimmed; leading spaces and inner
// line ends stay as they were.
std::string TUpgradePreviewForm::PreviewText(const std::vector<std::string>& statements) {
    std::string text;
    for (const std::string& statement : statements) {
        std::string s;
        for (char c : statement)
            if (c != '\r')
                s += c;
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == ';'))
            s.pop_back();
        text += s + ";\n\n";
    }
    return text;
}

std::string TUpgradePreviewForm::StatementsText() const {
    return S(StatementsMemo->toPlainText());
}

}  // namespace dravn
