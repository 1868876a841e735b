/*
 * Builds the window that shows a selectable message above a read-only, fixed-width field holding
 * the text to copy, with Kopier and Ok buttons, and opens it modally for showCopyableText. Ok is
 * set as both the default and the cancel button, and it closes the window with mrOk. Each show
 * gives the field focus with its text selected, so Ctrl+C copies it at once.
 */
#include "windows/copyable_text.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "windows/qt_user_interaction.h"

namespace dravn {

TCopyableTextForm::TCopyableTextForm(WindowContext& context, const QString& message, const QString& copyable,
                                     const QString& caption, QWidget* parent)
    : TDialogForm(context, "CopyableTextForm", parent) {
    // An empty caption falls back to the application's name.
    SetHeaderText(caption.isEmpty() ? QApplication::applicationName() : caption);
    auto* body = new QWidget(ClientPanel);
    ClientPanel->layout()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(30, 20, 30, 20);
    lMessage = new QLabel(message, body);
    lMessage->setObjectName("lMessage");
    lMessage->setWordWrap(true);
    lMessage->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(lMessage);
    eText = new QLineEdit(copyable, body);
    eText->setObjectName("eText");
    eText->setReadOnly(true);
    QFont fixed = eText->font();
    fixed.setFamily("monospace");
    fixed.setStyleHint(QFont::Monospace);
    eText->setFont(fixed);
    column->addWidget(eText);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    CopyButton = new QPushButton("&Kopier", body);
    CopyButton->setObjectName("CopyButton");
    OkButton = new QPushButton("O&k", body);
    OkButton->setObjectName("OkButton");
    buttons->addWidget(CopyButton);
    buttons->addWidget(OkButton);
    column->addLayout(buttons);
    SetDefaultButton(OkButton);
    SetCancelButton(OkButton);
    // Kopier puts the whole field text on the clipboard and selects it again, so the person sees
    // what was copied and can still copy it by keyboard.
    connect(CopyButton, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(eText->text());
        eText->selectAll();
        eText->setFocus();
    });
    connect(OkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    resize(560, 340);
}

void TCopyableTextForm::FormShow() {
    // Focus and selection are set after the base show step and on every show, so the text is
    // selected when the window opens.
    TDialogForm::FormShow();
    eText->setFocus();
    eText->selectAll();
}

// The Qt implementation of UserInteraction::showCopyableText: this window when the run's window
// context is attached, else the plain message box.
void QtUserInteraction::showCopyableText(const std::string& message, const std::string& copyable,
                                         const std::string& caption) {
    if (!context_) {
        UserInteraction::showCopyableText(message, copyable, caption);
        return;
    }
    // The form lives on the stack, so it is destroyed as soon as ShowModal returns.
    TCopyableTextForm form(*context_, QString::fromStdString(message), QString::fromStdString(copyable),
                           QString::fromStdString(caption));
    form.ShowModal();
}

}  // namespace dravn
