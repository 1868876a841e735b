/*
 * Wraps every event delivery in notify. An exception that escapes a handler is logged, and its
 * text is shown through the user interaction or a centred message box; notify then returns false
 * so the loop goes on. A server error that IsConnectionLost recognises goes first to the
 * connection-lost handler, and it is only logged when that handler returns true.
 */
#include "windows/dravn_application.h"

#include <exception>

#include "mysql/sql_connection.h"
#include "mysql/sql_error.h"
#include "windows/message_box.h"

namespace dravn {

DravnApplication::DravnApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DravnApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const SqlError& e) {
        if (IsConnectionLost(e) && connectionLost_) {
            // The handler may show windows of its own; an error it raises is shown plainly.
            try {
                if (connectionLost_(e)) {
                    if (logger_)
                        logger_(e.what());
                    return false;
                }
            } catch (const std::exception& again) {
                ReportError(again.what());
                return false;
            }
        }
        ReportError(e.what());
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    return false;
}

void DravnApplication::ReportError(const std::string& text) {
    if (logger_)
        logger_(text);
    if (ui_)
        ui_->showMessage(text);
    else
        ShowCenteredMessage(QString::fromStdString(text));
}

}  // namespace dravn
