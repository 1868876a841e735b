// The long-operation mechanism on its own: how a run ends and what it reports.
#include "console/operation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dravn {
namespace {

// Three steps of two items each; fails or waits for a stop where the test says.
class StepsOperation : public Operation {
  public:
    // Step number at which run throws, after item 1 of that step; 0 never throws.
    int failAtStep = 0;
    // Chooses a std::runtime_error over a SqlError, to show that a non-SQL failure also ends as
    // Failed.
    bool throwOther = false;
    // When set, the stop is requested inside step 2 before checkStop, so the run ends there with
    // no items set.
    StopToken* stopAtStep2 = nullptr;
    // Counts steps that finished both items; the summary reports it.
    int stepsDone = 0;

    std::vector<std::string> plannedSteps() const override { return {"a", "b", "c"}; }
    // Each step begins, checks for a stop, then sets two items. A throw between the items leaves
    // the position at item 1 of 2.
    void run(OperationContext& context) override {
        const std::vector<std::string> names = plannedSteps();
        for (int i = 0; i < 3; ++i) {
            context.beginStep(i + 1, 3, names[i]);
            if (i + 1 == 2 && stopAtStep2)
                stopAtStep2->requestStop();
            context.checkStop();
            context.setItems(2);
            context.setItem(1, "ID: 1");
            if (failAtStep == i + 1) {
                if (throwOther)
                    throw std::runtime_error("disk full");
                throw SqlError(1146, "42S02", "Table 'x.b' doesn't exist");
            }
            context.setItem(2, "ID: 2");
            ++stepsDone;
        }
        // The note comes only after all three steps, so any run that ends early has no notes.
        context.note("view v skipped");
    }
    std::string summary() const override { return std::to_string(stepsDone) + " of 3 done"; }
};

TEST(OperationTest, EndsDoneCancelledOrFailedWithHowFarItGot) {
    struct Case {
        const char* name;
        int failAtStep;
        bool throwOther;
        bool stop;
        OperationOutcome outcome;
        int stepsDone;
        OperationProgress reached;
        unsigned errorNumber;
    };
    // Each reached position lists step, step count, step label, item, item count and item text. A
    // stop in step 2 gives {2, 3, "b", 0, 0, ""} because no items were set yet.
    const Case cases[] = {
        {"done", 0, false, false, OperationOutcome::Done, 3, {3, 3, "c", 2, 2, "ID: 2"}, 0},
        {"stopped between steps", 0, false, true, OperationOutcome::Cancelled, 1, {2, 3, "b", 0, 0, ""}, 0},
        {"server error", 2, false, false, OperationOutcome::Failed, 1, {2, 3, "b", 1, 2, "ID: 1"}, 1146},
        {"other error", 3, true, false, OperationOutcome::Failed, 2, {3, 3, "c", 1, 2, "ID: 1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StopToken stop;
        StepsOperation op;
        op.failAtStep = c.failAtStep;
        op.throwOther = c.throwOther;
        op.stopAtStep2 = c.stop ? &stop : nullptr;
        std::vector<OperationProgress> seen;
        OperationContext context(stop, [&](const OperationProgress& p) { seen.push_back(p); });
        const OperationResult result = RunOperation(op, context);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(op.stepsDone, c.stepsDone);
        EXPECT_EQ(result.reached, c.reached);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.reached) << "the sink saw the last position";
        EXPECT_EQ(result.summary, std::to_string(c.stepsDone) + " of 3 done");
        // A runtime_error still yields an error, and its number is 0.
        EXPECT_EQ(result.failed(), result.error.has_value());
        if (result.failed()) {
            EXPECT_EQ(result.error->number(), c.errorNumber);
        }
        EXPECT_EQ(result.notes.empty(), !result.done()) << "notes made before the end are kept";
    }
}

TEST(OperationTest, OutcomeTextPutsTheErrorFirstThenSummaryAndNotes) {
    OperationResult failed;
    failed.outcome = OperationOutcome::Failed;
    failed.error = SqlError(2013, "HY000", "Lost connection to server during query");
    failed.summary = "Ferdige tabellar: accounts";
    failed.notes = {"v er ein view"};
    EXPECT_EQ(OutcomeText(failed),
              "Lost connection to server during query\nFerdige tabellar: accounts\nv er ein view");
    // A default result, with no error, summary or notes, gives empty text.
    EXPECT_EQ(OutcomeText(OperationResult{}), "");
}

}  // namespace
}  // namespace dravn
