// The person at the keyboard on the command line: messages on standard error, questions and typed
// answers on the terminal (standard input), progress on standard error when that is a terminal.
//
// Without a terminal nobody can answer: a question then ends the command with exit code 2 and a
// message that names the option that answers it (--yes for yes/no questions).
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "console/operation.h"
#include "foundation/user_interaction.h"

namespace dravn {

// What every message of the program on standard error starts with (once, also for a message of
// several lines); questions and progress lines go without it.
inline constexpr const char* kMessagePrefix = "dravn6sqladm: ";

class TerminalInteraction : public UserInteraction {
  public:
    // in/err: standard input and standard error. inputIsTerminal: questions may be asked;
    // progressOnTerminal: progress lines are drawn on err; answerYes: --yes.
    TerminalInteraction(std::istream& in, std::ostream& err, bool inputIsTerminal, bool progressOnTerminal,
                        bool answerYes);

    bool hasTerminal() const { return terminal_; }

    // The line typed on the terminal after the prompt, echoed or hidden; nothing without a terminal
    // or at the end of the input.
    std::optional<std::string> readLine(const std::string& prompt, bool hidden);

    // Where askLocalServerPassword takes the workstation server's password from (the command
    // line's DRAVN_LOCAL_PASSWORD, --local-password-file, then the terminal).
    std::function<std::string(const std::string& user, const std::string& server)> localServerPassword;

    // One progress line of a running operation: "[n/N] label  k/M label"; cleared by endProgress.
    void showOperationProgress(const OperationProgress& progress);
    void endProgress();

    void showMessage(const std::string& text, const std::string& caption = {}) override;
    // With --yes: yes. On a terminal: asks ("j" or "n", Enter for the preset answer). Otherwise
    // ends the command with exit code 2, naming --yes.
    bool askYesNo(const std::string& question, bool defaultYes) override;
    // Hides the typing when the prompt contains "Passord". Without a terminal: exit code 2.
    std::string askInput(const std::string& prompt, const std::string& defaultText) override;
    std::string chooseFolder(const std::string& startFolder) override;
    std::optional<std::string> askLocalServerPassword(const std::string& user,
                                                      const std::string& server) override;
    void setWaitCursor(bool) override {}
    void showProgress(int position, int maximum) override;
    void shellOpen(const std::string& target) override;
    void requestQuit() override {}
    // Ends the command (CommandExit with the exit code).
    [[noreturn]] void terminateProgram(int exitCode) override;

  private:
    void drawProgress(const std::string& line);

    std::istream& in_;
    std::ostream& err_;
    bool terminal_;
    bool progress_;
    bool yes_;
    bool progressShown_ = false;
};

}  // namespace dravn
