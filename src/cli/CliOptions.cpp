#include "cli/CliOptions.h"

#include "notify/ProcedureStep.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <array>

namespace orvex::cli {

namespace {

struct StepOption {
    const char* shortName;
    const char* longName;
    const char* description;
    std::uint16_t bit;
};

constexpr std::array kStepOptions{
    StepOption{"d", "detect", "Check the connection: query the unit's version.", StepBit::Detect},
    StepOption{"e", "erase", "Erase the whole flash.", StepBit::Erase},
    StepOption{"b", "blank-test", "Test that the whole flash is blank.", StepBit::TestFF},
    StepOption{"w", "program", "Program FIRMWARE into the flash.", StepBit::Program},
    StepOption{"v", "verify", "Verify the flash against FIRMWARE.", StepBit::Verify},
};

constexpr std::uint16_t kFirmwareSteps = StepBit::Program | StepBit::Verify;

// Arguments travel through Qt's parser as Latin-1, which maps every byte to
// one character and back: a file name that is not valid UTF-8 reaches the
// file system unchanged, and so does a UTF-8 one.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

ParsedCommandLine refuse(std::string reason)
{
    ParsedCommandLine parsed;
    parsed.message = std::move(reason);
    return parsed;
}

ParsedCommandLine showText(const QString& text)
{
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::ShowText;
    parsed.message = toBytes(text);
    return parsed;
}

class OrvexCommandLine {
public:
    OrvexCommandLine()
    {
        parser_.setApplicationDescription(
            "Drives the Orvex programmer unit: erase, blank test, program, verify and read the flash of the "
            "SDA5555FL. Steps run in a fixed order, whatever the order of the options; the run stops at the "
            "first failing step.\n\nExit status: 0 success, 1 the procedure failed, 2 usage error or a refused "
            "firmware file (nothing was sent), 3 the read-back file cannot be or was not written, 4 the serial "
            "port cannot be opened, 5 a record or a serial number that could not be had.");
        parser_.addHelpOption();
        // Qt's own version option would take -v, which is --verify here.
        parser_.addOption(version_);
        parser_.addOption(port_);
        for (const StepOption& step : kStepOptions)
            parser_.addOption(QCommandLineOption(QStringList{step.shortName, step.longName}, step.description));
        blankCheck_.setFlags(QCommandLineOption::HiddenFromHelp);
        parser_.addOption(blankCheck_);
        parser_.addOption(read_);
        parser_.addOption(lenient_);
        parser_.addOption(listPorts_);
        parser_.addOption(json_);
        parser_.addOption(trace_);
        parser_.addOption(lang_);
        for (QCommandLineOption* option : {&records_, &job_, &writeJob_, &jobName_, &report_, &since_, &csv_, &export_})
            parser_.addOption(*option);
        parser_.addPositionalArgument("FIRMWARE", "Intel HEX (name ending in hex) or binary image.", "[FIRMWARE]");
    }

    ParsedCommandLine parse(const std::vector<std::string>& arguments)
    {
        QStringList qtArguments;
        for (const std::string& argument : arguments)
            qtArguments << fromBytes(argument);
        if (!parser_.parse(qtArguments))
            return refuse(toBytes(parser_.errorText()));
        std::optional<lang::Language> language;
        if (parser_.isSet(lang_)) {
            const std::string code = toBytes(parser_.value(lang_));
            language = lang::languageCalled(code);
            if (!language)
                return refuse("--lang takes pl or en, not '" + code + "'");
        }
        ParsedCommandLine parsed = chosenAction();
        parsed.language = language;
        return parsed;
    }

private:
    ParsedCommandLine chosenAction()
    {
        // --help-all is Qt's longer help; it must never start a run.
        if (parser_.isSet("help") || parser_.isSet("help-all"))
            return showText(parser_.helpText());
        if (parser_.isSet(version_))
            return showText("orvex-cli " + QCoreApplication::applicationVersion() + "\n");
        if (parser_.isSet(report_) || parser_.isSet(export_))
            return recordsQuery();
        if (parser_.isSet(listPorts_)) {
            ParsedCommandLine parsed;
            parsed.action = ParsedCommandLine::Action::ListPorts;
            parsed.options = CliOptions{};
            parsed.options->port = toBytes(parser_.value(port_));
            return parsed;
        }
        return procedure();
    }

    ParsedCommandLine recordsQuery()
    {
        CliOptions options;
        if (parser_.isSet(records_))
            options.records = toBytes(parser_.value(records_));
        if (parser_.isSet(job_))
            options.job = toBytes(parser_.value(job_));
        if (parser_.isSet(since_)) {
            options.since = toBytes(parser_.value(since_));
            if (!QDate::fromString(parser_.value(since_), Qt::ISODate).isValid() || options.since->size() != 10)
                return refuse("--since needs a day as YYYY-MM-DD, not " + *options.since);
        }
        ParsedCommandLine parsed;
        if (parser_.isSet(export_)) {
            const QString format = parser_.value(export_);
            if (format != "csv" && format != "jsonl")
                return refuse("--export-records takes csv or jsonl");
            options.format = format == "csv" ? CliOptions::Format::Csv : CliOptions::Format::Json;
            parsed.action = ParsedCommandLine::Action::ExportRecords;
        } else {
            if (parser_.isSet(csv_) && parser_.isSet(json_))
                return refuse("--csv and --json cannot both be given");
            options.format = parser_.isSet(csv_)    ? CliOptions::Format::Csv
                             : parser_.isSet(json_) ? CliOptions::Format::Json
                                                    : CliOptions::Format::Text;
            parsed.action = ParsedCommandLine::Action::Report;
        }
        parsed.options = options;
        return parsed;
    }

    // A job fixes the steps, the firmware and how it is loaded.
    std::optional<std::string> lockedByJob(const CliOptions& options) const
    {
        const bool procedureGiven = options.stepSet != 0 || !parser_.positionalArguments().isEmpty()
                                    || parser_.isSet(lenient_) || parser_.isSet(blankCheck_);
        if (procedureGiven)
            return "a job fixes the procedure: no step options, --lenient or FIRMWARE beside --job";
        return std::nullopt;
    }

    ParsedCommandLine procedure()
    {
        const QStringList positional = parser_.positionalArguments();
        if (positional.size() > 1)
            return refuse("only one FIRMWARE file may be given");

        CliOptions options;
        options.portGiven = parser_.isSet(port_);
        if (options.portGiven) {
            options.ports.clear();
            for (const QString& port : parser_.values(port_))
                options.ports.push_back(toBytes(port));
            options.port = options.ports.front();
        }
        if (parser_.isSet(records_))
            options.records = toBytes(parser_.value(records_));
        options.lenient = parser_.isSet(lenient_);
        options.json = parser_.isSet(json_);
        if (parser_.isSet(trace_))
            options.traceFile = toBytes(parser_.value(trace_));
        for (const StepOption& step : kStepOptions)
            if (parser_.isSet(step.longName))
                options.stepSet |= step.bit;
        if (parser_.isSet(blankCheck_))
            options.stepSet |= StepBit::TestFF;
        if (parser_.isSet(read_)) {
            options.stepSet |= StepBit::Read;
            options.readBackFile = toBytes(parser_.value(read_));
        }
        if (!positional.isEmpty())
            options.firmwareFile = toBytes(positional.front());
        if (options.json && options.readBackFile == kStandardOutputName)
            return refuse("--json and -r - cannot share standard output");

        ParsedCommandLine parsed;
        parsed.action = ParsedCommandLine::Action::Run;
        if (parser_.isSet(job_)) {
            if (const auto locked = lockedByJob(options))
                return refuse(*locked);
            options.job = toBytes(parser_.value(job_));
            parsed.options = options;
            return parsed;
        }
        if (parser_.isSet(writeJob_)) {
            if (!parser_.isSet(jobName_) || !options.firmwareFile)
                return refuse("--write-job needs --job-name NAME, the steps and a FIRMWARE file");
            options.writeJobFile = toBytes(parser_.value(writeJob_));
            options.jobName = toBytes(parser_.value(jobName_));
            parsed.action = ParsedCommandLine::Action::WriteJob;
        }

        // Without a step the unit would only be switched on and off, and the
        // run would still end in "PROGRAM OK".
        if (options.stepSet == 0)
            return refuse("no step given: use at least one of -d, -e, -b, -w, -v, -r");
        if ((options.stepSet & kFirmwareSteps) != 0 && !options.firmwareFile)
            return refuse("--program and --verify need a FIRMWARE file");
        parsed.options = options;
        return parsed;
    }

    QCommandLineParser parser_;
    QCommandLineOption version_{QStringList{"version"}, "Print the version and exit."};
    // The blank test's earlier name, kept so that existing scripts still run.
    QCommandLineOption blankCheck_{QStringList{"blank-check"}, "Same as --blank-test."};
    QCommandLineOption port_{QStringList{"p", "port"},
                             "COM1 to COM4 (see config.cfg), usb:SERIAL (the USB adapter with that serial number), "
                             "or a serial device path. Given several times, the procedure runs on every unit at once; "
                             "-r and --trace then need {port} in their names.",
                             "PORT", "COM1"};
    QCommandLineOption read_{QStringList{"r", "read"},
                             "Read the whole flash and save it to OUT ('-': standard output; the status lines then "
                             "go to standard error).",
                             "OUT"};
    QCommandLineOption lenient_{QStringList{"lenient"},
                                "Load FIRMWARE as the window does: skip rejected HEX lines, need no end record, "
                                "accept a file without data."};
    QCommandLineOption listPorts_{QStringList{"list-ports"},
                                  "List the serial ports of this system and the device each of COM1 to COM4 "
                                  "stands for."};
    QCommandLineOption json_{QStringList{"json"},
                             "Print the run's events as JSON Lines on standard output, one object each, and "
                             "nothing else there (see json-events.md)."};
    QCommandLineOption trace_{QStringList{"trace"},
                              "Write every frame both ways into FILE, as it happens, with the seconds since the "
                              "port was opened.",
                              "FILE"};
    QCommandLineOption lang_{QStringList{"lang"},
                             "The language of the texts: pl or en. Default: LANGUAGE in config.cfg, else pl.", "LANG"};
    QCommandLineOption records_{QStringList{"records"},
                                "Where the records of runs go: off, sqlite:PATH, or a PostgreSQL URI "
                                "(postgresql://user:password@host:port/database). Default: RECORDS in config.cfg, "
                                "else runs.sqlite beside config.cfg.",
                                "URL"};
    QCommandLineOption job_{QStringList{"job"},
                            "Run the job in FILE: its firmware, steps and serial numbers (no step options or "
                            "FIRMWARE beside it). With --report: only the job called FILE.",
                            "FILE"};
    QCommandLineOption writeJob_{QStringList{"write-job"},
                                 "Write a job file with the steps given, FIRMWARE and its current SHA-256.", "FILE"};
    QCommandLineOption jobName_{QStringList{"job-name"}, "The name of the job --write-job writes.", "NAME"};
    QCommandLineOption report_{QStringList{"report"},
                               "Print the yield per day, job, firmware and port from the records."};
    QCommandLineOption since_{QStringList{"since"}, "Reports and exports: runs from this day on (UTC).", "YYYY-MM-DD"};
    QCommandLineOption csv_{QStringList{"csv"}, "Print the report as CSV."};
    QCommandLineOption export_{QStringList{"export-records"}, "Write every record as csv or jsonl.", "FORMAT"};
};

} // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    return OrvexCommandLine().parse(arguments);
}

bool asksForJson(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
}

} // namespace orvex::cli
