// The staff users of the company database, as the tab "Brukarar" has them:
//   users: id, real name, e-mail, initials, user name, default group, active and logon count;
//   user-add --name N --email E --initials I --username U [--server-account]: a new user, with
//     the password from DRAVN_NEW_USER_PASSWORD or typed on the terminal (never an argument);
//   user-deactivate ID and user-activate ID.
#include <CLI/App.hpp>

#include "cli/command.h"
#include "cli/command_context.h"
#include "console/user_accounts.h"
#include "foundation/foundation.h"

namespace dravn {

namespace {

// Read only by newUserPassword; a variable that is set but empty gives an empty password.
inline constexpr const char* kNewUserPasswordVariable = "DRAVN_NEW_USER_PASSWORD";

// Looks the column up by name in the result, so the query's column order does not matter; a
// missing column and a NULL value both give an empty string.
std::string Field(const SqlResult& result, const SqlRow& row, const char* column) {
    const int index = result.columnIndex(column);
    return index < 0 ? std::string() : row[index].value_or(std::string());
}

class UsersCommand : public Command {
  public:
    std::string name() const override { return "users"; }
    std::string description() const override {
        return "List brukarane: id, namn, e-post, initialar, brukarnamn, standardgruppe, aktiv og tal på "
               "påloggingar";
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    // Rows come in the order kUserGridQuery returns them, and each becomes one printed row.
    int run(CommandContext& context) override {
        const SqlResult users = context.connection().queryAll(kUserGridQuery);
        for (const SqlRow& row : users.rows) {
            std::vector<std::string> fields;
            // The fields are printed in this fixed order whatever order the query returns; a
            // column the query lacks prints as an empty field.
            for (const char* column :
                 {"id", "realname", "email", "initials", "username", "defaultgroup", "activ", "logoncount"})
                fields.push_back(Field(users, row, column));
            context.printRow(fields);
        }
        return kExitDone;
    }
};

class UserAddCommand : public Command {
  public:
    std::string name() const override { return "user-add"; }
    std::string description() const override {
        return "Opprett ein brukar med fulle rettar (og med --server-account ein konto på tenaren); "
               "passordet "
               "kjem frå DRAVN_NEW_USER_PASSWORD eller frå terminalen";
    }
    void addOptions(CLI::App& command) override {
        // Each of these four options is required, so the parser rejects the command before run
        // when any is absent; only --server-account may be left out.
        command.add_option("--name", user_.realname, "Namnet")->required();
        command.add_option("--email", user_.email, "E-postadressa")->required();
        command.add_option("--initials", user_.initials, "Initialane")->required();
        command.add_option("--username", user_.username, "Brukarnamnet")->required();
        command.add_flag("--server-account", user_.serverAccount,
                         "Opprett òg ein konto på tenaren med datarettar på databasa");
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        // Works on a copy, so the parsed options stay as given and the password is set only on the
        // copy.
        NewUser user = user_;
        user.password = newUserPassword(context);
        SqlConnection& db = context.connection();
        const CreatedUser created = CreateUser(db, SessionRunSQLHiding(context.session()), context.ui(),
                                               DravnTableNames(context.script()), user);
        // Only these two results count as failure; any other result is reported as created, with
        // the note about the server account added only for AccountCreated.
        if (created.result == NewUserResult::AccountFailed || created.result == NewUserResult::NameTaken)
            return kExitFailed;
        context.say("Oppretta brukaren " + user.username + " (id " + std::to_string(created.id) + ")" +
                    (created.result == NewUserResult::AccountCreated ? " og kontoen på tenaren." : "."));
        return kExitDone;
    }

  private:
    // From the variable when it is set (also empty), else typed on the terminal without echo.
    static std::string newUserPassword(CommandContext& context) {
        // The variable wins even when empty; readLine gives nothing without a terminal or at end
        // of input, which falls through to the usage exit.
        if (std::optional<std::string> value = context.foundation().host().env(kNewUserPasswordVariable))
            return *value;
        if (std::optional<std::string> typed = context.ui().readLine("Passord for den nye brukaren: ", true))
            return *typed;
        throw CommandExit{kExitUsage,
                          std::string("Passordet til den nye brukaren manglar, og ingen terminal kan "
                                      "spørje etter det: set ") +
                              kNewUserPasswordVariable + "."};
    }

    NewUser user_;
};

// Deactivates or activates the user with the id, then reads the row again.
class UserActivationCommand : public Command {
  public:
    // One class serves both commands: activate_ picks the name, the description, the call that is
    // made and the final message.
    explicit UserActivationCommand(bool activate) : activate_(activate) {}
    std::string name() const override { return activate_ ? "user-activate" : "user-deactivate"; }
    std::string description() const override {
        return activate_
                   ? "Aktiver brukaren med id-en: standardgruppe 100 og fulle rettar"
                   : "Set brukaren med id-en som inaktiv: standardgruppe 147 og ingen rettar; kontoen på "
                     "tenaren blir ikkje endra";
    }
    void addOptions(CLI::App& command) override {
        command.add_option("ID", id_, "Id-en til brukaren (sjå users)")->required();
    }
    CommandNeeds needs() const override { return CommandNeeds::Database; }
    int run(CommandContext& context) override {
        SqlConnection& db = context.connection();
        // The id is checked first, so an unknown id ends with the failure code before any
        // statement runs.
        if (db.queryAll(UserRowQuery(id_)).rows.empty())
            throw CommandExit{kExitFailed, "Fann ingen brukar med id " + std::to_string(id_) + "."};
        if (activate_)
            ActivateUser(context.RunSQL(), DravnTableNames(context.script()), id_);
        else
            DeactivateUser(context.RunSQL(), id_);
        // The row is read again after the change to get the user name for the message; if no row
        // comes back, the name is left empty.
        const SqlResult row = db.queryAll(UserRowQuery(id_));
        const std::string username = row.rows.empty() ? std::string() : Field(row, row.rows[0], "username");
        context.say("Brukaren " + username + " (id " + std::to_string(id_) + ") er " +
                    (activate_ ? "aktivert." : "sett som inaktiv."));
        return kExitDone;
    }

  private:
    bool activate_;
    // Filled by the required ID argument; 0 is only the value before parsing.
    std::int64_t id_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeUsersCommand() {
    return std::make_unique<UsersCommand>();
}

std::unique_ptr<Command> MakeUserAddCommand() {
    return std::make_unique<UserAddCommand>();
}

// The flag passed to the constructor decides the command: false gives user-deactivate and true
// gives user-activate.
std::unique_ptr<Command> MakeUserDeactivateCommand() {
    return std::make_unique<UserActivationCommand>(false);
}

std::unique_ptr<Command> MakeUserActivateCommand() {
    return std::make_unique<UserActivationCommand>(true);
}

}  // namespace dravn
