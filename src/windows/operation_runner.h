// Runs the console's long operations off the window thread.
//
// The window plans an operation (questions, checks) on its own thread and hands it to the
// runner, which runs it on a worker thread with a context of its own: the operation uses its own
// server connections, so the window's connection, the tab changes, the lamp and the browser keep
// working meanwhile. Progress arrives on the window thread through the operation's view, at most
// one update waiting at a time, so a fast operation never floods the window. "Avbryt" asks the
// operation to stop at its next batch boundary. When the run has ended the runner calls the
// finish function on the window thread with the operation and its result (the operation lives
// until that function returns, so a page reads the operation's report there) and then, for a
// failed run, raises the error there, so that the application's central handler shows it as it
// shows every server error.
#pragma once

#include <QFrame>
#include <QObject>
#include <QPushButton>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "console/operation.h"

class QLabel;
class QProgressBar;

namespace dravn {

class ProgramLog;

// Where a running operation shows itself.
class OperationView {
  public:
    virtual ~OperationView() = default;
    // The run starts; `stop` asks it to stop (the view's "Avbryt").
    virtual void operationStarted(std::function<void()> stop) = 0;
    virtual void showProgress(const OperationProgress& progress) = 0;
    // The run has ended, whatever the outcome.
    virtual void operationEnded() = 0;
};

// The "Avbryt" button of a view: while a run goes on it holds the run's stop function, and a click
// asks the run to stop once and shows that the stop was asked for ("Avbryt ...").
class TStopButton : public QPushButton {
    Q_OBJECT
  public:
    // Named "CancelButton".
    explicit TStopButton(QWidget* parent = nullptr);
    // A run has started (enabled, "Avbryt").
    void Arm(std::function<void()> stop);
    // The run has ended.
    void Disarm();

  private:
    std::function<void()> stop_;
};

// The standard view: a label with the step ("Tabell 3 av 39: orders"), a bar for the steps, a
// label and a bar for the items of the step, and the "Avbryt" button. Hidden while idle.
class TOperationPanel : public QFrame, public OperationView {
    Q_OBJECT
  public:
    explicit TOperationPanel(QWidget* parent = nullptr);

    void operationStarted(std::function<void()> stop) override;
    void showProgress(const OperationProgress& progress) override;
    void operationEnded() override;

    // The text of the step label for a progress.
    static QString StepText(const OperationProgress& progress);

    QLabel* StepLabel = nullptr;
    QProgressBar* StepBar = nullptr;
    QLabel* ItemLabel = nullptr;
    QProgressBar* ItemBar = nullptr;
    TStopButton* CancelButton = nullptr;
};

class OperationRunner : public QObject {
    Q_OBJECT
  public:
    // The log receives the operations' lines (it takes lines from any thread); may be null.
    explicit OperationRunner(ProgramLog* log, QObject* parent = nullptr);
    // A run still going is asked to stop and waited for.
    ~OperationRunner() override;

    // Called on the window thread when a run has ended, with the operation (alive until the
    // function returns) and how the run ended.
    template <class Op>
    using FinishedWith = std::function<void(Op& operation, const OperationResult& result)>;
    using Finished = FinishedWith<Operation>;

    // Starts the operation on a worker thread, shown in the view (which must outlive the run).
    // False, and nothing started, while another operation runs.
    bool start(std::unique_ptr<Operation> operation, OperationView& view, Finished finished = {});
    // The same for an operation of a known type, whose finish function gets it as that type.
    template <class Op>
    bool start(std::unique_ptr<Op> operation, OperationView& view,
               std::type_identity_t<FinishedWith<Op>> finished = {}) {
        Finished any;
        if (finished)
            any = [finished = std::move(finished)](Operation& op, const OperationResult& result) {
                finished(static_cast<Op&>(op), result);
            };
        return start(std::unique_ptr<Operation>(std::move(operation)), view, std::move(any));
    }
    bool busy() const { return operation_ != nullptr; }
    // Asks the running operation to stop at its next batch boundary.
    void requestStop();
    // Processes the window's events until the running operation has ended and its end has been
    // handled (nothing when none runs).
    void waitForEnd();

  signals:
    void busyChanged(bool busy);

  private:
    void deliverProgress();
    void finish(OperationResult result);

    ProgramLog* log_;
    std::unique_ptr<Operation> operation_;
    OperationView* view_ = nullptr;
    Finished finished_;
    StopToken stop_;
    std::thread worker_;
    std::mutex mutex_;
    OperationProgress latest_;
    bool progressPending_ = false;
};

}  // namespace dravn
