/*
 * Builds the list of every subcommand the tool offers, one object from each command's factory, in
 * a fixed order. Each factory returns a new std::unique_ptr<Command>, so every call to AllCommands
 * gives the caller fresh command objects whose option fields start at their defaults.
 */
#include "cli/command.h"

namespace dravn {

// A new command becomes part of the list only when its Make function is pushed here; the order of
// the push_back calls is the order of the returned list.
CommandList AllCommands() {
    CommandList commands;
    commands.push_back(MakeDatabasesCommand());
    commands.push_back(MakeCreateCommand());
    commands.push_back(MakeDropCommand());
    commands.push_back(MakeTablesCommand());
    commands.push_back(MakeUpgradeCommand());
    commands.push_back(MakeUsersCommand());
    commands.push_back(MakeUserAddCommand());
    commands.push_back(MakeUserDeactivateCommand());
    commands.push_back(MakeUserActivateCommand());
    commands.push_back(MakeOptimizeCommand());
    commands.push_back(MakeCheckCommand());
    commands.push_back(MakeRepairCommand());
    commands.push_back(MakeMoveDocumentsCommand());
    commands.push_back(MakeSplitDocumentsCommand());
    commands.push_back(MakeSelectCommand());
    commands.push_back(MakeBackupCopyCommand());
    commands.push_back(MakeRemoveBackupsCommand());
    commands.push_back(MakeDumpCommand());
    commands.push_back(MakeCopyLocalCommand());
    commands.push_back(MakeRestoreCommand());
    commands.push_back(MakeVerifyCommand());
    commands.push_back(MakeReplicateCommand());
    return commands;
}

}  // namespace dravn
