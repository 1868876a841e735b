// The main window on its own for a test of its tabs: the session connects as root to the company
// test server and a database is made current, as the Database tab does it, so the test goes
// straight to the tab it is about. Helpers wait for the window's events and click through the
// application, so that an error reaches the central handler as a user's click would.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "forms/dravn_adm_form.h"
#include "support/forms_fixture.h"

namespace dravn::test {

// Processes events until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A click that reaches the handler as a posted event, so that an error it raises goes to the
// application's central handler exactly as a click of the user's would.
inline void ClickThroughApplication(QPushButton* button) {
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
    QCoreApplication::processEvents();
}

class MainWindowTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        DRAVN_REQUIRE_SERVERS();
    }
    void TearDown() override {
        if (window)
            window->Runner().waitForEnd();
        window.reset();
        FormsTest::TearDown();
    }

    TDravnAdmForm& Window() {
        if (!window) {
            window = std::make_unique<TDravnAdmForm>(forms());
            window->EnsureCreated();
        }
        return *window;
    }

    // Connects as root to the company server (or the server given) and makes the database current.
    void ConnectTo(const std::string& database, const std::string& server = CompanyServer()) {
        Session& s = session();
        s.ConnectionSettings.Server = server;
        s.ConnectionSettings.User = "root";
        s.ConnectionSettings.Password = RootPassword();
        ASSERT_TRUE(s.iConnect());
        s.DatabaseConnection.selectDatabase(database);
        Window().RefreshTableState();
    }

    // Makes the page the current tab (the page is told it was entered).
    void Enter(QWidget* page) { Window().PageControl1->setCurrentWidget(page); }

    std::unique_ptr<TDravnAdmForm> window;
};

}  // namespace dravn::test
