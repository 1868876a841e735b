/*
 * Supplies the stop button, the standard progress panel and the runner. start arms the view and
 * launches a worker thread. The worker writes progress into latest_ under the mutex and posts at
 * most one delivery at a time, then posts finish with the result. finish runs on the runner's
 * thread: it joins the worker, shows the last progress, clears the runner, ends the view, calls
 * the finish function and raises a failed run's error. The shared StopToken carries every stop
 * request.
 */
#include "windows/operation_runner.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

#include "windows/widget_kit.h"

namespace dravn {

namespace {

// A progress bar takes int; row counts of large tables are scaled down to fit.
void SetBar(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    int shift = 0;
    // The maximum is halved until it fits an int, and the clamped position is shifted by the same
    // amount, which keeps their ratio: 5,000,000,000 takes two shifts, to 1,250,000,000.
    while ((maximum >> shift) > INT_MAX)
        ++shift;
    bar->setRange(0, static_cast<int>(maximum >> shift));
    bar->setValue(static_cast<int>(std::clamp<std::int64_t>(position, 0, maximum) >> shift));
}

}  // namespace

TStopButton::TStopButton(QWidget* parent) : QPushButton("Avbryt", parent) {
    setObjectName("CancelButton");
    setMinimumHeight(36);
    setMinimumWidth(120);
    // The stop function is moved out and cleared before the call, so further clicks find none; the
    // button stays disabled until the next Arm.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!stop_)
            return;
        std::function<void()> stop = std::move(stop_);
        stop_ = nullptr;
        setEnabled(false);
        setText("Avbryt ...");
        stop();
    });
}

void TStopButton::Arm(std::function<void()> stop) {
    stop_ = std::move(stop);
    setEnabled(true);
    setText("Avbryt");
}

void TStopButton::Disarm() {
    stop_ = nullptr;
}

TOperationPanel::TOperationPanel(QWidget* parent) : QFrame(parent) {
    setObjectName("OperationPanel");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    auto* bars = new QVBoxLayout();
    bars->setSpacing(2);
    StepLabel = MakeLabel("StepLabel", "", this);
    StepBar = new QProgressBar(this);
    StepBar->setObjectName("StepBar");
    ItemLabel = MakeLabel("ItemLabel", "", this);
    ItemBar = new QProgressBar(this);
    ItemBar->setObjectName("ItemBar");
    for (QProgressBar* bar : {StepBar, ItemBar}) {
        bar->setFixedHeight(14);
        bar->setTextVisible(false);
        KeepSizeWhenHidden(bar);
    }
    bars->addWidget(StepLabel);
    bars->addWidget(StepBar);
    bars->addWidget(ItemLabel);
    bars->addWidget(ItemBar);
    layout->addLayout(bars, 1);
    CancelButton = new TStopButton(this);
    layout->addWidget(CancelButton, 0, Qt::AlignVCenter);
    hide();
}

QString TOperationPanel::StepText(const OperationProgress& p) {
    if (p.steps <= 0)
        return QString::fromStdString(p.stepLabel);
    QString text = QString("Tabell %1 av %2").arg(p.step).arg(p.steps);
    if (!p.stepLabel.empty())
        text += ": " + QString::fromStdString(p.stepLabel);
    return text;
}

void TOperationPanel::operationStarted(std::function<void()> stop) {
    CancelButton->Arm(std::move(stop));
    showProgress(OperationProgress{});
    show();
}

void TOperationPanel::showProgress(const OperationProgress& p) {
    StepLabel->setText(StepText(p));
    // The steps bar counts the finished steps and the share of the current one that is done.
    const std::int64_t per = 1000;
    // The steps bar counts thousandths of a step: step 3 of 39 with 250 of 1000 items done gives
    // 2*1000+250 = 2250 of 39000. With no step count it counts against one step.
    const std::int64_t share = p.items > 0 ? std::clamp<std::int64_t>(p.item * per / p.items, 0, per) : 0;
    SetBar(StepBar, std::max(p.step - 1, 0) * per + share, std::max(p.steps, 1) * per);
    const bool items = p.items > 0;
    ItemBar->setVisible(items);
    if (items)
        SetBar(ItemBar, p.item, p.items);
    QString itemText = QString::fromStdString(p.itemLabel);
    if (items && itemText.isEmpty())
        itemText = QString("%1 av %2").arg(p.item).arg(p.items);
    ItemLabel->setText(itemText);
}

void TOperationPanel::operationEnded() {
    CancelButton->Disarm();
    hide();
}

OperationRunner::OperationRunner(ProgramLog* log, QObject* parent) : QObject(parent), log_(log) {}

OperationRunner::~OperationRunner() {
    stop_.requestStop();
    if (worker_.joinable())
        worker_.join();
}

bool OperationRunner::start(std::unique_ptr<Operation> operation, OperationView& view, Finished finished) {
    if (busy() || !operation)
        return false;
    // Assigning to a joinable std::thread would call std::terminate, so an earlier worker is
    // joined first.
    if (worker_.joinable())
        worker_.join();
    operation_ = std::move(operation);
    view_ = &view;
    finished_ = std::move(finished);
    stop_.reset();
    progressPending_ = false;
    view_->operationStarted([this] { requestStop(); });
    emit busyChanged(true);

    // The worker gets a raw pointer; operation_ keeps ownership until finish, which runs only
    // after the worker is joined.
    Operation* op = operation_.get();
    worker_ = std::thread([this, op] {
        OperationContext context(
            stop_,
            [this](const OperationProgress& p) {
                // Each report overwrites latest_, and a delivery is queued only when none is
                // pending, so a burst of reports costs one call that shows the newest.
                const std::lock_guard lock(mutex_);
                latest_ = p;
                if (progressPending_)
                    return;
                progressPending_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { deliverProgress(); }, Qt::QueuedConnection);
            },
            log_);
        OperationResult result = RunOperation(*op, context);
        // The result moves into a call queued on the runner's thread, so finish and everything it
        // calls run there, not on the worker.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { finish(std::move(result)); },
            Qt::QueuedConnection);
    });
    return true;
}

void OperationRunner::requestStop() {
    stop_.requestStop();
}

void OperationRunner::deliverProgress() {
    OperationProgress p;
    {
        const std::lock_guard lock(mutex_);
        p = latest_;
        progressPending_ = false;
    }
    if (view_)
        view_->showProgress(p);
}

void OperationRunner::finish(OperationResult result) {
    // Posting this call is the worker's last step, so the join does not wait long. A delivery
    // still queued after this does nothing, since view_ is cleared.
    if (worker_.joinable())
        worker_.join();
    deliverProgress();
    OperationView* view = view_;
    Finished finished = std::move(finished_);
    // The runner is idle from here on; the operation lives until the finish function has read it.
    const std::unique_ptr<Operation> ended = std::move(operation_);
    view_ = nullptr;
    finished_ = nullptr;
    if (view)
        view->operationEnded();
    emit busyChanged(false);
    // The runner is already idle here, so the finish function may start another run.
    if (finished)
        finished(*ended, result);
    if (result.failed()) {
        const SqlError& e = *result.error;
        throw SqlError(e.number(), e.sqlState(), OutcomeText(result));
    }
}

void OperationRunner::waitForEnd() {
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

}  // namespace dravn
