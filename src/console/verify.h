// Proving a dump folder before it is needed: every file against the manifest's SHA-256, and every
// table restored into a scratch database (created for the run under a name no database has, and
// dropped again; nothing else is touched) and compared with the manifest's row count and digest.
//
// Each table ends as one of:
//   ok       the file is intact and loads to the same rows;
//   differs  the file is intact as a file of ours but loads to other rows than the manifest says;
//   damaged  the file's SHA-256 differs, or it is not a complete dump file;
//   missing  the manifest names a file that is not there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/operation.h"
#include "console/restore.h"

namespace dravn {

struct VerifiedTable {
    std::string table;
    std::string state;  // "ok", "differs", "damaged" or "missing"
    std::string why;    // for the others: what was found
};

class VerifyOperation : public Operation {
  public:
    // scratch: the server to restore on (no database selected).
    VerifyOperation(ConnectOptions scratch, DumpFolderContents folder);
    std::vector<std::string> plannedSteps() const override;
    void run(OperationContext& context) override;
    // "Alle N tabellane er i orden." or how many are not.
    std::string summary() const override;
    const std::vector<VerifiedTable>& results() const { return results_; }
    bool allOk() const;
    // The scratch database of the last run.
    const std::string& scratchDatabase() const { return scratchName_; }

  private:
    ConnectOptions scratch_;
    DumpFolderContents folder_;
    std::vector<VerifiedTable> results_;
    std::string scratchName_;
};

// Plans a verification; a folder without manifest is refused (std::runtime_error): it can be
// restored, but there is nothing to verify it against.
Plan<VerifyOperation> PlanVerify(const ConnectOptions& scratch, const std::string& folder);

}  // namespace dravn
