// The tab "SQL CREATE CODE": the schema script the console carries, read-only.
#pragma once

#include "forms/page.h"

class QPlainTextEdit;

namespace dravn {

class TSchemaPage : public TPage {
    Q_OBJECT
  public:
    TSchemaPage(PageHost& host, QTabWidget* tabs);

    QPlainTextEdit* SQLCreateMemo = nullptr;
};

}  // namespace dravn
