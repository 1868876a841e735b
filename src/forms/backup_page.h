// The tab "Sikkerheitskopiering": dated copies of chosen tables on the server, their removal,
// dumps to a folder and copies to the workstation's own server.
//
// Every run is planned here on the window thread (the folder chooser, the local server's password
// and the questions about what is missing come first) and then runs on the window's runner, shown
// in its operation panel with "Avbryt"; the list's selection follows the table being worked on.
// When a run ends the person is told what was done (also after a stop), and the table state is
// read anew after dated copies and removals. A failure goes to the central error handler.
#pragma once

#include <memory>

#include "console/local_server.h"
#include "forms/page.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace dravn {

class TBackupPage : public TPage {
    Q_OBJECT
  public:
    TBackupPage(PageHost& host, QTabWidget* tabs);
    ~TBackupPage() override;

    void DatabaseChanged(const TableState& state) override;

    // "Merk / fjern merker på alle": toggles the marks of every table, never marking a dated copy.
    void Button6Click();
    // Dated copies (T_backup_dv6_yyyymmdd) of the checked tables, views skipped with a note.
    void CopyTablesOnServerButtonClick();
    // Removes every dated copy of the database, checked or not, without a question.
    void RemoveBackupButtonClick();
    // One file T.sql for each checked table in a folder chosen from the backup folder on; a
    // cancelled choice writes nothing.
    void CopyTablesToDiskButtonClick();
    // Copies the checked tables of the schema to the same-named database on the workstation's
    // server; the others are skipped with a note and lose their marks.
    void CopyToLocalServerClick();
    // "Gjenopprett frå mappe …": a dump folder chosen from the backup folder on, its tables shown
    // with their row counts and the dump's time to be ticked, the question that names the
    // database and the tables, then the restore (all tables swapped in at once).
    void RestoreFromFolderButtonClick();
    // "Kontroller sikkerheitskopi …": a dump folder checked against its manifest and restored
    // into a scratch database on the workstation's server; a line per table at the end.
    void VerifyBackupButtonClick();

    QFrame* Panel13 = nullptr;
    QLabel* Label14 = nullptr;
    QListWidget* BackupTables = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* CopyTablesOnServerButton = nullptr;
    QLabel* Label15 = nullptr;
    QPushButton* RemoveBackupButton = nullptr;
    QLabel* Label16 = nullptr;
    QPushButton* CopyTablesToDiskButton = nullptr;
    QLabel* Label17 = nullptr;
    QPushButton* CopyToLocalServer = nullptr;
    QLabel* Label22 = nullptr;
    QPushButton* RestoreFromFolderButton = nullptr;
    QLabel* Label23 = nullptr;
    QPushButton* VerifyBackupButton = nullptr;
    QLabel* Label24 = nullptr;

    // How the workstation's server is reached: root on localhost through the client's default
    // socket.
    LocalServerSettings LocalServer;

  private:
    // False, after saying so, while another operation runs.
    bool Idle();
    // The dump folder the person picks, starting at the backup folder; empty when an operation
    // runs or the choice is cancelled.
    std::string ChooseDumpFolder();
    // Nothing checked: says so. False then.
    bool AnyChecked();
    // Starts the run in the page's view; afterwards the table state is read anew when refresh is
    // set, and the outcome is told unless the run failed (the central handler shows that).
    void Run(Plan<Operation> plan, bool refresh);

    std::unique_ptr<OperationView> view_;
};

}  // namespace dravn
