/*
 * Carries out the user-interaction calls with Qt windows: messages, yes/no and text prompts,
 * folder choice, the local-server password form, wait cursors, the status window, the progress bar
 * of the active dialog, opening targets and ending the program. Until Attach supplies a
 * WindowContext, askYesNo uses the default colours, and askInput and askLocalServerPassword fall
 * back to plain QInputDialog prompts; after it they use the run's InputDialog and a
 * TLocalPasswordForm. Two sources share Qt's override-cursor stack: setWaitCursor counts nested
 * calls in waitDepth_, while the status window pushes at most one cursor of its own, tracked by
 * statusBusy_.
 */
#include "windows/qt_user_interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "windows/ja_nei.h"
#include "windows/message_box.h"

namespace dravn {

// Builds the form inside ClientPanel: read-only user and server fields, a masked password field,
// and Ok/Cancel buttons registered with TDialogForm as its default and cancel buttons.
TLocalPasswordForm::TLocalPasswordForm(WindowContext& context, const QString& user, const QString& server,
                                       QWidget* parent)
    : TDialogForm(context, "LocalPasswordForm", parent) {
    SetHeaderText("Pålogging lokal tenar");
    // ClientPanel must already have a layout, because the body is added to that layout rather than
    // given a layout of its own.
    auto* body = new QWidget(ClientPanel);
    ClientPanel->layout()->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(30, 20, 30, 20);
    auto* form = new QFormLayout();
    eUser = new QLineEdit(user, body);
    eUser->setObjectName("eUser");
    // Only the password is entered here; callers read ePassword after the modal loop ends.
    eUser->setReadOnly(true);
    eServer = new QLineEdit(server, body);
    eServer->setObjectName("eServer");
    eServer->setReadOnly(true);
    ePassword = new QLineEdit(body);
    ePassword->setObjectName("ePassword");
    ePassword->setEchoMode(QLineEdit::Password);
    form->addRow("Brukar:", eUser);
    form->addRow("Tenar:", eServer);
    form->addRow("Passord:", ePassword);
    column->addLayout(form);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    OkButton = new QPushButton("O&k", body);
    OkButton->setObjectName("OkButton");
    CancelButton = new QPushButton("Avbryt", body);
    CancelButton->setObjectName("CancelButton");
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    SetDefaultButton(OkButton);
    SetCancelButton(CancelButton);
    // The modal result set here is what ShowModal returns to askLocalServerPassword, which takes
    // anything other than mrOk as a cancel.
    connect(OkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    resize(460, 270);
}

void TLocalPasswordForm::FormShow() {
    // The base handling runs first, and the focus is set afterwards so that typing goes straight
    // into the password field.
    TDialogForm::FormShow();
    ePassword->setFocus();
}

QtUserInteraction::QtUserInteraction(const Host& host) : host_(host) {}

QtUserInteraction::~QtUserInteraction() = default;

void QtUserInteraction::Attach(WindowContext& context) {
    context_ = &context;
    // Once input_ exists, askInput stops using the plain QInputDialog fallback.
    input_ = std::make_unique<InputDialog>(context);
}

void QtUserInteraction::showMessage(const std::string& text, const std::string& caption) {
    ShowCenteredMessage(QString::fromStdString(text), QString::fromStdString(caption));
}

bool QtUserInteraction::askYesNo(const std::string& question, bool defaultYes) {
    // Before Attach, context_ is null and the built-in default colours are used.
    return AskYesNo(host_, context_ ? context_->colors : defaultColors_, question, defaultYes);
}

std::string QtUserInteraction::askInput(const std::string& prompt, const std::string& defaultText) {
    if (input_)
        return input_->AskInput(prompt, defaultText);
    // Before the settings are there: a plain prompt without the recent entries.
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), QApplication::applicationName(), QString::fromStdString(prompt),
        IsMaskedPrompt(prompt) ? QLineEdit::Password : QLineEdit::Normal, QString::fromStdString(defaultText),
        &ok);
    // A cancel yields an empty string, which a caller cannot tell apart from an empty entry.
    return ok ? text.toStdString() : std::string();
}

std::string QtUserInteraction::chooseFolder(const std::string& startFolder) {
    QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(), "Vel mappe",
                                                       QString::fromStdString(startFolder));
    // An empty result means the chooser was cancelled, and it is passed on as empty without a
    // separator.
    if (folder.isEmpty())
        return {};
    // The result always ends in a separator, for example "/home/u" becomes "/home/u/".
    if (!folder.endsWith('/'))
        folder += '/';
    return folder.toStdString();
}

std::optional<std::string> QtUserInteraction::askLocalServerPassword(const std::string& user,
                                                                     const std::string& server) {
    const QString quser = QString::fromStdString(user);
    const QString qserver = QString::fromStdString(server);
    if (context_) {
        // The form lives on the stack until the function returns, so its password field can still
        // be read after ShowModal.
        TLocalPasswordForm form(*context_, quser, qserver);
        if (form.ShowModal() != TDialogForm::mrOk)
            return std::nullopt;
        return form.ePassword->text().toStdString();
    }
    // Without a context there is no form, so a plain masked prompt that names the user and server
    // is used instead.
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), "Pålogging lokal tenar",
                                               "Passord for " + quser + " på " + qserver + ":",
                                               QLineEdit::Password, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

void QtUserInteraction::setWaitCursor(bool busy) {
    if (busy) {
        // Calls nest: busy, busy, false leaves the cursor on at depth 1 until the second false. A
        // false at depth 0 is ignored, so the stack is never popped below what was pushed here.
        if (waitDepth_++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0) {
        if (--waitDepth_ == 0)
            QApplication::restoreOverrideCursor();
    }
}

void QtUserInteraction::showStatusWindow() {
    // The window is made lazily on first use; without a factory status_ stays null, and the status
    // calls then only change the cursor.
    if (!status_ && statusFactory_)
        status_ = statusFactory_();
    if (status_)
        status_->ShowStatusWindow();
}

void QtUserInteraction::showStatus(const std::string& text, bool busy) {
    // Ensures the window exists before the busy state and text are applied.
    showStatusWindow();
    SetStatusBusy(busy);
    if (status_)
        status_->SetStatusText(text);
}

void QtUserInteraction::closeStatusWindow() {
    // The status cursor is popped before the window is destroyed; a later call to showStatus makes
    // a fresh window through the factory.
    SetStatusBusy(false);
    status_.reset();
}

// The status window's wait cursor is one of its own, apart from the counted one of setWaitCursor.
void QtUserInteraction::SetStatusBusy(bool busy) {
    // Repeating the current state does nothing, so this pushes at most one override cursor and
    // pops only the one it pushed.
    if (busy == statusBusy_)
        return;
    statusBusy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtUserInteraction::showProgress(int position, int maximum) {
    // Progress is shown only when the active window is a TDialogForm; otherwise the call does
    // nothing.
    auto* window = qobject_cast<TDialogForm*>(QApplication::activeWindow());
    if (!window)
        return;
    QProgressBar* bar = window->Bar;
    // A maximum of zero or less hides the bar instead of showing an empty range.
    if (maximum <= 0) {
        bar->hide();
        return;
    }
    bar->setRange(0, maximum);
    // The position is clamped into range: 120 of 100 shows full, and -5 shows empty.
    bar->setValue(std::clamp(position, 0, maximum));
    bar->show();
    // repaint paints at once, so the bar advances even while the caller keeps the event loop busy.
    bar->repaint();
}

void QtUserInteraction::shellOpen(const std::string& target) {
    QDesktopServices::openUrl(
        QUrl::fromUserInput(QString::fromStdString(target), QDir::currentPath(), QUrl::AssumeLocalFile));
}

void QtUserInteraction::requestQuit() {
    // Queued, so the quit happens only after control returns to the event loop, not in the middle
    // of the caller's handler.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtUserInteraction::terminateProgram(int exitCode) {
    if (terminate_) {
        // The callback is moved out and cleared before it runs, so a nested terminateProgram skips
        // it and goes straight to the exit.
        auto callback = std::move(terminate_);
        terminate_ = nullptr;  // a failure inside the end-of-run steps does not run them twice
        callback(exitCode);
    }
    // _Exit neither flushes stdio buffers nor runs atexit handlers, so every open C stream is
    // flushed first.
    std::fflush(nullptr);
    // The windows and the application object are not torn down: the program ends here.
    std::_Exit(exitCode);
}

}  // namespace dravn
