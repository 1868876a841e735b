// The runner of long operations: the run happens off the window thread while the window keeps
// handling events, the progress reaches the view, "Avbryt" stops the run between batches, a
// second run is refused meanwhile, and a failure reaches the central error handler.
#include "windows/operation_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "support/scripted_interaction.h"
#include "windows/dravn_application.h"

namespace dravn {
namespace {

// Ten batches of 20 ms each; fails at a batch when told to.
class BatchOperation : public Operation {
  public:
    // Counts only completed batches: it rises after setItem, so a stop or a throw leaves it at the
    // number of batches actually finished.
    std::atomic<int> batchesDone{0};
    // Null means the thread is not recorded; otherwise run stores whether it ran on the
    // application's main thread.
    std::atomic<bool>* ranOnWindowThread = nullptr;
    // Counted from 1; the default -1 never matches, so the run never fails.
    int failAtBatch = -1;

    std::vector<std::string> plannedSteps() const override { return {"t1", "t2"}; }
    // Two tables of five batches each, 20 ms per batch, so a full run takes at least 200 ms and
    // ends with batchesDone at 10.
    void run(OperationContext& context) override {
        if (ranOnWindowThread)
            *ranOnWindowThread = QThread::currentThread() == qApp->thread();
        for (int table = 1; table <= 2; ++table) {
            context.beginStep(table, 2, "t" + std::to_string(table));
            context.setItems(5);
            for (int batch = 1; batch <= 5; ++batch) {
                // The only place a cancel takes effect, so a stop always falls between batches and
                // never inside one.
                context.checkStop();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // With failAtBatch 7 this throws after six batches are done, before the seventh is
                // counted.
                if (batchesDone + 1 == failAtBatch)
                    throw SqlError(2013, "HY000", "Lost connection to server during query");
                context.setItem(batch);
                ++batchesDone;
            }
        }
    }
    std::string summary() const override { return std::to_string(batchesDone) + " batches"; }
};

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto* app = qobject_cast<DravnApplication*>(qApp))
            app->SetUserInteraction(&ui);
    }
    void TearDown() override {
        if (auto* app = qobject_cast<DravnApplication*>(qApp))
            app->SetUserInteraction(nullptr);
    }
    test::ScriptedInteraction ui;
    OperationRunner runner{nullptr};
    TOperationPanel panel;
};

TEST_F(RunnerTest, RunsOffTheWindowThreadAndShowsProgressWhileTheWindowHandlesEvents) {
    auto op = std::make_unique<BatchOperation>();
    // Starts true so the later check passes only if run really wrote false.
    std::atomic<bool> onWindowThread{true};
    op->ranOnWindowThread = &onWindowThread;
    std::optional<OperationResult> ended;
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    // A 5 ms timer counts events handled on the window thread; over a run of at least 200 ms the
    // test expects more than five ticks.
    ticker.start(5);

    // The finish function gets the operation itself, still alive, with the runner already idle.
    int batchesAtEnd = 0;
    bool busyAtEnd = true;
    // The finish function copies what it needs, because the test looks at the results only after
    // the loop below has ended.
    ASSERT_TRUE(runner.start(std::move(op), panel, [&](BatchOperation& done, const OperationResult& r) {
        ended = r;
        batchesAtEnd = done.batchesDone;
        busyAtEnd = runner.busy();
    }));
    EXPECT_TRUE(runner.busy());
    EXPECT_FALSE(panel.isHidden());
    EXPECT_TRUE(panel.CancelButton->isEnabled());
    // A second operation is refused while the first runs.
    EXPECT_FALSE(runner.start(std::make_unique<BatchOperation>(), panel));

    bool sawSecondTable = false;
    QElapsedTimer timer;
    timer.start();
    // Pumps events instead of blocking, so the timer, the progress label and the finish function
    // all get their turn; the label is sampled on each pass because the second table's text may
    // show only briefly.
    while (runner.busy() && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        sawSecondTable = sawSecondTable || panel.StepLabel->text() == "Tabell 2 av 2: t2";
    }
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->done());
    EXPECT_EQ(ended->summary, "10 batches");
    EXPECT_EQ(batchesAtEnd, 10);
    EXPECT_FALSE(busyAtEnd);
    EXPECT_FALSE(onWindowThread);
    EXPECT_TRUE(sawSecondTable);
    EXPECT_GT(timerTicks, 5) << "the window thread kept handling events";
    EXPECT_TRUE(panel.isHidden());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunnerTest, AvbrytStopsAtTheNextBatchAndWhatWasDoneStaysDone) {
    auto op = std::make_unique<BatchOperation>();
    std::optional<OperationResult> ended;
    ASSERT_TRUE(
        runner.start(std::move(op), panel, [&](BatchOperation&, const OperationResult& r) { ended = r; }));
    QElapsedTimer timer;
    timer.start();
    // Waits until the first table's label is showing, so the click below lands while the run is
    // still going.
    while (panel.StepLabel->text() != "Tabell 1 av 2: t1" && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    panel.CancelButton->click();
    EXPECT_FALSE(panel.CancelButton->isEnabled());
    runner.waitForEnd();
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->cancelled());
    EXPECT_EQ(ended->reached.step, 1);
    // The summary starts with the batch count (for example "3 batches" gives 3), so std::stoi
    // reads how many batches finished before the stop.
    EXPECT_LT(std::stoi(ended->summary), 10);
    EXPECT_FALSE(runner.busy());
    // The runner takes the next operation.
    EXPECT_TRUE(runner.start(std::make_unique<BatchOperation>(), panel));
    runner.waitForEnd();
}

TEST_F(RunnerTest, AFailureReachesTheCentralHandlerWithHowFarTheRunGot) {
    auto op = std::make_unique<BatchOperation>();
    op->failAtBatch = 7;
    std::optional<OperationResult> ended;
    ASSERT_TRUE(
        runner.start(std::move(op), panel, [&](BatchOperation&, const OperationResult& r) { ended = r; }));
    runner.waitForEnd();
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->failed());
    EXPECT_EQ(ended->error->number(), 2013u);
    ASSERT_EQ(ui.messages.size(), 1u);
    // The test expects the error's text, a line break, then the operation's summary, which here
    // counts the six batches done before the throw.
    EXPECT_EQ(ui.messages[0], "Lost connection to server during query\n6 batches");
}

}  // namespace
}  // namespace dravn
