// The tab "Server": the button that connects (through the logon window) or disconnects. The
// connect cycle itself belongs to the main window, which handles the button's click.
#pragma once

#include "forms/page.h"

class QPushButton;

namespace dravn {

class TServerPage : public TPage {
    Q_OBJECT
  public:
    TServerPage(PageHost& host, QTabWidget* tabs);

    QPushButton* ServerButton = nullptr;
};

}  // namespace dravn
