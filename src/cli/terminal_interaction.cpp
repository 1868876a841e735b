/*
 * Implements the program's user interaction on a text terminal: prompts and messages go to the
 * error stream, answers are read line by line from the input stream, and a single progress line is
 * redrawn in place. Prompts and messages first call endProgress so they start on a clean line. A
 * question without a terminal throws CommandExit with the usage code instead of blocking, and
 * --yes answers yes/no questions at once. Hidden input turns echo off through a scoped guard that
 * also installs SIGINT and SIGTERM handlers to restore the terminal.
 */
#include "cli/terminal_interaction.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>

#include "cli/command.h"
#include "foundation/text_date.h"

namespace dravn {

namespace {

// The terminal's settings while typing is hidden, so that Ctrl-C can give the echo back before
// the program ends. Only the signal handler and HiddenTyping use it.
struct termios gSavedTerminal;

// Restores the saved settings, puts back the default action and raises the signal again, so the
// process still ends by the same signal once echo is back.
extern "C" void RestoreEchoAndEnd(int signal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns the terminal's echo off for its lifetime.
class HiddenTyping {
  public:
    HiddenTyping() {
        // If standard input has no terminal settings, nothing is changed and active_ stays false,
        // so the destructor leaves the handlers and the terminal alone.
        if (::tcgetattr(STDIN_FILENO, &gSavedTerminal) != 0)
            return;
        active_ = true;
        struct sigaction action {};
        action.sa_handler = RestoreEchoAndEnd;
        ::sigaction(SIGINT, &action, &oldInt_);
        ::sigaction(SIGTERM, &action, &oldTerm_);
        // Copies the saved settings and clears only ECHO, keeping line mode, so getline still
        // returns when Enter is pressed.
        struct termios quiet = gSavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    ~HiddenTyping() {
        if (!active_)
            return;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTerminal);
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

  private:
    bool active_ = false;
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

[[noreturn]] void NoTerminal(const std::string& what, const std::string& remedy) {
    throw CommandExit{kExitUsage, what + " treng eit svar, men ingen terminal kan svare" +
                                      (remedy.empty() ? std::string(".") : ": " + remedy + ".")};
}

}  // namespace

TerminalInteraction::TerminalInteraction(std::istream& in, std::ostream& err, bool inputIsTerminal,
                                         bool progressOnTerminal, bool answerYes)
    : in_(in), err_(err), terminal_(inputIsTerminal), progress_(progressOnTerminal), yes_(answerYes) {}

std::optional<std::string> TerminalInteraction::readLine(const std::string& prompt, bool hidden) {
    if (!terminal_)
        return std::nullopt;
    endProgress();
    std::string line;
    bool read = false;
    {
        // The echo goes off before the prompt appears, so that nothing typed at once is shown.
        std::optional<HiddenTyping> quiet;
        if (hidden)
            quiet.emplace();
        err_ << prompt << std::flush;
        read = static_cast<bool>(std::getline(in_, line));
    }
    // With echo off the typed Enter is not shown, so the newline is written here to move past the
    // prompt.
    if (hidden)
        err_ << "\n";
    if (!read)
        return std::nullopt;
    // Drops a trailing carriage return left by input with CRLF line ends.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void TerminalInteraction::showMessage(const std::string& text, const std::string&) {
    endProgress();
    err_ << kMessagePrefix << text << "\n" << std::flush;
}

bool TerminalInteraction::askYesNo(const std::string& question, bool defaultYes) {
    if (yes_)
        return true;
    if (!terminal_)
        NoTerminal("Spørsmålet «" + question + "»", "gje --yes for å svare ja");
    for (;;) {
        // End of input and a blank answer both give the preset answer; any other word loops and
        // asks again, so "kanskje" prints the hint and prompts anew.
        std::optional<std::string> answer = readLine(question + (defaultYes ? " [J/n] " : " [j/N] "), false);
        if (!answer)
            return defaultYes;
        const std::string a = Lower(TrimBlanks(*answer));
        if (a.empty())
            return defaultYes;
        if (a == "j" || a == "ja" || a == "y" || a == "yes")
            return true;
        if (a == "n" || a == "nei" || a == "no")
            return false;
        err_ << "Svar j (ja) eller n (nei).\n";
    }
}

std::string TerminalInteraction::askInput(const std::string& prompt, const std::string& defaultText) {
    if (!terminal_)
        NoTerminal("«" + prompt + "»", "");
    // Hidden mode depends only on the word in the prompt; for a hidden prompt the default is not
    // shown and an empty line is returned as typed, so an empty password is possible, while end of
    // input still gives the default.
    const bool hidden = prompt.find("Passord") != std::string::npos;
    std::string shown = prompt;
    if (!hidden && !defaultText.empty())
        shown += " [" + defaultText + "]";
    std::optional<std::string> answer = readLine(shown + ": ", hidden);
    if (!answer || (answer->empty() && !hidden))
        return defaultText;
    return *answer;
}

std::string TerminalInteraction::chooseFolder(const std::string& startFolder) {
    std::string folder = askInput("Vel mappe", startFolder);
    // An empty answer stays empty; otherwise a slash is added only when missing, so "/tmp" becomes
    // "/tmp/" and "/tmp/" stays as it is.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::optional<std::string> TerminalInteraction::askLocalServerPassword(const std::string& user,
                                                                       const std::string& server) {
    if (localServerPassword)
        return localServerPassword(user, server);
    return readLine("Passord til " + user + "@" + server + ": ", true);
}

void TerminalInteraction::showProgress(int position, int maximum) {
    // A maximum of zero or less means there is nothing to count, so the line is cleared instead of
    // drawing "n/0".
    if (maximum <= 0)
        endProgress();
    else
        drawProgress(std::to_string(position) + "/" + std::to_string(maximum));
}

void TerminalInteraction::showOperationProgress(const OperationProgress& p) {
    if (p.steps <= 0)
        return;
    std::string line = "[" + std::to_string(p.step) + "/" + std::to_string(p.steps) + "] " + p.stepLabel;
    if (p.items > 0)
        line += "  " + std::to_string(p.item) + "/" + std::to_string(p.items);
    if (!p.itemLabel.empty())
        line += " " + p.itemLabel;
    drawProgress(line);
}

void TerminalInteraction::drawProgress(const std::string& line) {
    if (!progress_)
        return;
    // Carriage return, the line, and the rest of the old line erased.
    err_ << "\r" << line << "\x1b[K" << std::flush;
    progressShown_ = true;
}

void TerminalInteraction::endProgress() {
    if (!progressShown_)
        return;
    err_ << "\r\x1b[K" << std::flush;
    progressShown_ = false;
}

void TerminalInteraction::shellOpen(const std::string& target) {
    showMessage(target);
}

void TerminalInteraction::terminateProgram(int exitCode) {
    throw CommandExit{exitCode, {}};
}

}  // namespace dravn
