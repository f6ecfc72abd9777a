#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvex {

// Where the records of runs go: nowhere, an SQLite file, or a PostgreSQL
// server that a line of stations shares.
struct RecordsTarget {
    enum class Kind { Off, Sqlite, Postgres };
    struct Server {
        std::string host; // a name, an address, or a folder holding the server's socket
        int port = 0;     // 0: the driver's default
        std::string user;
        std::string password;
        std::string database;
    };

    Kind kind = Kind::Off;
    std::string sqlitePath; // for Sqlite
    Server server;          // for Postgres

    // For messages: the URL without its password.
    std::string describe() const;
};

// "off", "sqlite:PATH", or a PostgreSQL URI as psql takes it:
// postgresql://user:password@host:port/db, postgresql:///db?host=/socket/folder.
// A text that is none of these gives the reason why.
std::variant<RecordsTarget, std::string> parseRecordsUrl(std::string_view url);

// runs.sqlite beside config.cfg when that folder can be written, else in
// the user's data folder. Call after the program directory is derived.
RecordsTarget defaultRecordsTarget();

// The records a program keeps: those the URL names (the command line's
// --records), else those RECORDS in config.cfg names, else the default. The
// reason, naming the URL, when it does not parse.
std::variant<RecordsTarget, std::string> chosenRecordsTarget(const std::optional<std::string>& url);

// The local SQLite file every record destined for a server goes to first,
// in the same folder as the default records.
std::string spoolPath();

} // namespace orvex
