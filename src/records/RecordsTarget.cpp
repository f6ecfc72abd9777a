#include "records/RecordsTarget.h"

#include "settings/SettingsFile.h"
#include "settings/SettingsPaths.h"
#include "settings/SettingsText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace orvex {

namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr char kRecordsKey[] = "RECORDS";

std::string localRecordsFolder()
{
    const QString configFolder = QFileInfo(QString::fromStdString(configFilePath())).absolutePath();
    if (QFileInfo(configFolder).isWritable())
        return QDir::toNativeSeparators(configFolder).toStdString();
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).toStdString();
}

std::string inLocalFolder(const char* fileName)
{
    return localRecordsFolder() + kPathSeparator + fileName;
}

std::variant<RecordsTarget, std::string> parseServerUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return "not a valid URI: " + url.errorString().toStdString();
    RecordsTarget target;
    target.kind = RecordsTarget::Kind::Postgres;
    RecordsTarget::Server& server = target.server;
    server.host = url.host(QUrl::FullyDecoded).toStdString();
    server.port = url.port(0);
    server.user = url.userName(QUrl::FullyDecoded).toStdString();
    server.password = url.password(QUrl::FullyDecoded).toStdString();
    server.database = url.path(QUrl::FullyDecoded).mid(1).toStdString();
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == "host")
            server.host = value.toStdString();
        else if (key == "port" && value.toInt() > 0)
            server.port = value.toInt();
        else if (key == "user")
            server.user = value.toStdString();
        else if (key == "password")
            server.password = value.toStdString();
        else if (key == "dbname")
            server.database = value.toStdString();
        else
            return "unknown or bad parameter " + key.toStdString() + " in the URI";
    }
    if (server.database.empty() || server.database.find('/') != std::string::npos)
        return "the URI names no database (postgresql://user@host/DATABASE)";
    return target;
}

} // namespace

std::string RecordsTarget::describe() const
{
    switch (kind) {
    case Kind::Off:
        return "off";
    case Kind::Sqlite:
        return "sqlite:" + sqlitePath;
    case Kind::Postgres:
        break;
    }
    return "postgresql://" + (server.user.empty() ? "" : server.user + "@")
           + (server.host.starts_with('/') ? "" : server.host) + (server.port ? ":" + std::to_string(server.port) : "")
           + "/" + server.database + (server.host.starts_with('/') ? "?host=" + server.host : "");
}

std::variant<RecordsTarget, std::string> parseRecordsUrl(std::string_view url)
{
    const QString text = QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())).trimmed();
    if (text == "off")
        return RecordsTarget{};
    if (text.startsWith(QString::fromUtf8(kSqlitePrefix.data(), kSqlitePrefix.size()))) {
        RecordsTarget target;
        target.kind = RecordsTarget::Kind::Sqlite;
        target.sqlitePath = text.mid(static_cast<qsizetype>(kSqlitePrefix.size())).toStdString();
        if (target.sqlitePath.empty())
            return std::string("sqlite: needs the path of the database file");
        return target;
    }
    if (text.startsWith("postgresql://") || text.startsWith("postgres://"))
        return parseServerUrl(text);
    return std::string("expected off, sqlite:PATH or postgresql://user:password@host:port/database");
}

RecordsTarget defaultRecordsTarget()
{
    RecordsTarget target;
    target.kind = RecordsTarget::Kind::Sqlite;
    target.sqlitePath = inLocalFolder("runs.sqlite");
    return target;
}

std::variant<RecordsTarget, std::string> chosenRecordsTarget(const std::optional<std::string>& url)
{
    std::optional<std::string> chosen = url;
    if (!chosen) {
        SettingsFile config;
        config.loadReadOnly(configFilePath());
        if (config.findKey(kRecordsKey) >= 0)
            chosen = std::string(trimmed(config.getString(kRecordsKey)));
    }
    if (!chosen)
        return defaultRecordsTarget();
    auto parsed = parseRecordsUrl(*chosen);
    if (const auto* reason = std::get_if<std::string>(&parsed))
        return "the records URL " + *chosen + " cannot be used: " + *reason;
    return parsed;
}

std::string spoolPath()
{
    return inLocalFolder("runs-spool.sqlite");
}

} // namespace orvex
