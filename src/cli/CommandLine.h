#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// What one run of pavlex-cli was asked to do, read from its arguments. Parsing is a pure
// function so that every usage rule is checked without starting a session.
struct Invocation
{
    QString command;

    // Global options.
    QString server;
    QString user;
    bool passwordStdin = false;
    QString caFile;
    bool json = false;
    bool verbose = false; // the session's log lines on standard error

    // Command options.
    bool remember = false;                  // login
    QString category;                       // credits, tags, upload --media-library
    QString project;                        // folders, upload --project
    QString folder;                         // upload --project
    QString description;                    // upload --project
    bool hasDescription = false;            // an empty --description "" is still given
    bool mediaLibrary = false;              // upload
    QList<QPair<QString, QString>> credits; // upload --media-library, NAME=VALUE in order
    QStringList tags;                       // upload
    QString output;                         // encode
    int size = 0;                           // upload, encode: wanted width, 0 for the first option
    bool doNotEncode = false;               // upload --project
    bool preserveOriginal = false;          // upload, encode
    int retry = 0;                          // upload, encode: whole-run retries
    int attempts = -1;                      // upload: retries per file, -1 for the setting
    int jobs = 0;                           // upload, encode: encodes at once, 0 the setting
    qint64 limitRate = -1;
    QString relativeTo;   // upload, encode: paths kept from this folder's name
    double settle = 10.0; // watch: seconds a file must stay unchanged
    bool once = false; // watch: take what is there, then end                  // upload: bytes per second, 0 none, -1 the setting
    bool withDoNotEncode = false; // options
    QString select;               // profile
    QString run;                  // resume, discard: the run's identity
    QStringList arguments;        // PATH..., PEM, the audio format

    bool hasSignInOptions() const { return !server.isEmpty(); }
    bool needsSignIn() const;
    bool isRun() const { return command == "upload"_L1 || command == "encode"_L1; }
};

struct ParseResult
{
    enum class Kind { Run, Help, Version, UsageError };
    Kind kind = Kind::UsageError;
    Invocation invocation;
    QString message; // the usage error
};

// The host of --server: "https://HOST" gives HOST (the client speaks HTTPS only and adds the
// scheme itself); "http://HOST" is refused. Returns the usage error, empty when fine.
QString serverHost(const QString &text, QString *host);

// The value of --limit-rate: bytes per second, with K (1000) or M (1000000) after the number
// ("10M", "500K", "2.5M"); 0 for no limit. Returns false for anything else.
bool parseRate(const QString &text, qint64 *bytesPerSecond);

// Replaces each "--options-file FILE" (or "--options-file=FILE") before a "--" by the
// lines of FILE: each line that is not empty and does not start with "#" is one argument,
// as written (no quoting, so names with spaces need none). For service units, which read
// a watch's destination from a file of the user's. Sets `error` when a file cannot be read.
QStringList expandOptionsFiles(const QStringList &arguments, QString *error);

// Parses the arguments that follow the program name.
ParseResult parseCommandLine(const QStringList &arguments);

// The help of one command ("pavlex-cli upload --help", "pavlex-cli help upload"): its lines
// of the full help; the full help for an empty command.
QString commandHelp(const QString &command);
// The text of --help.
QString usageText();
