/*
 * Turns the arguments of pavlex-cli into an Invocation, or into a help, version or usage error
 * result, and builds the help texts. parseCommandLine() walks the arguments once from left to
 * right and looks each option up among the global ones, then in the table of the command read so
 * far, so a command's own options must follow it. Values that need checking are read there by
 * name; the rest go through the function in their table entry. Once all is read, validate()
 * compares the options with each other. The first problem met ends the parse with its message.
 * expandOptionsFiles() works on the plain list and has to run before, since the parser knows no
 * --options-file.
 */
#include "CommandLine.h"

#include "encoding/EncodingSettings.h"
#include "server/ServerSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A Flag refuses an attached value, so "--json=1" is an error. A Value takes what follows the "=",
// or else the whole next argument.
enum class Arity { Flag, Value };

// What the parser needs to know of an option: whether to fetch a value for it, and how to store
// it.
struct OptionRule
{
    Arity arity;
    // Gets an empty string for a Flag. The parser calls it only when none of its own branches has
    // claimed the option by name, so it may be empty or do nothing for those that have one.
    std::function<void(Invocation &, const QString &)> apply;
};

using OptionTable = QHash<QString, OptionRule>;

const OptionTable &globalOptions()
{
    // Built on the first call and kept to the end of the program. The parser holds pointers to
    // entries while it works on an option, so the table must not be a temporary or change later.
    static const OptionTable table{
        {u"server"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.server = v; }}},
        {u"user"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.user = v; }}},
        {u"password-stdin"_s,
         {Arity::Flag, [](Invocation &i, const QString &) { i.passwordStdin = true; }}},
        {u"ca-file"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.caFile = v; }}},
        {u"json"_s, {Arity::Flag, [](Invocation &i, const QString &) { i.json = true; }}},
        {u"verbose"_s, {Arity::Flag, [](Invocation &i, const QString &) { i.verbose = true; }}},
    };
    return table;
}

// Named functions, unlike the lambdas in the tables, because several commands share them. They
// overwrite, so the last of two --category options counts, while --tag and --credit add to a list.
void setCategory(Invocation &i, const QString &v)
{
    i.category = v;
}
void setProject(Invocation &i, const QString &v)
{
    i.project = v;
}
void setPreserve(Invocation &i, const QString &)
{
    i.preserveOriginal = true;
}

// Placeholders for options that parseCommandLine() reads by name. The entry is still needed: it
// makes the option known to the command and tells the parser to fetch a value. An option that gets
// such a rule without a branch in the parser would be accepted and then have no effect.
const OptionRule kSize{Arity::Value, [](Invocation &, const QString &) {}};
// Serves both --retry and --attempts. Sharing it cannot mix them up, because the parser tells them
// apart by the option's name and not by the rule.
const OptionRule kRetry{Arity::Value, [](Invocation &, const QString &) {}};
const OptionRule kJobs{Arity::Value, [](Invocation &, const QString &) {}};
const OptionRule kLimitRate{Arity::Value, [](Invocation &, const QString &) {}};

const OptionRule kSettle{Arity::Value, [](Invocation &, const QString &) {}};
const OptionRule kRelativeTo{Arity::Value,
                             [](Invocation &i, const QString &v) { i.relativeTo = v; }};

const OptionTable &uploadOptions()
{
    // --credit has an empty function here. The parser splits its NAME=VALUE itself and never
    // reaches the call, which on an empty std::function would throw.
    static const OptionTable
        table{{u"media-library"_s,
               {Arity::Flag, [](Invocation &i, const QString &) { i.mediaLibrary = true; }}},
              {u"category"_s, {Arity::Value, setCategory}},
              {u"credit"_s, {Arity::Value, {}}},
              {u"tag"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.tags.append(v); }}},
              {u"project"_s, {Arity::Value, setProject}},
              {u"folder"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.folder = v; }}},
              {u"description"_s,
               {Arity::Value,
                [](Invocation &i, const QString &v) {
                    i.description = v;
                    // An empty description is a legal value, so the text alone cannot show whether
                    // the option was given. validate() asks this flag when it refuses
                    // --description outside project uploads, and does so even for
                    // "--description=".
                    i.hasDescription = true;
                }}},
              {u"size"_s, kSize},
              {u"do-not-encode"_s,
               {Arity::Flag, [](Invocation &i, const QString &) { i.doNotEncode = true; }}},
              {u"preserve-original"_s, {Arity::Flag, setPreserve}},
              {u"retry"_s, kRetry},
              {u"limit-rate"_s, kLimitRate},
              {u"attempts"_s, kRetry},
              {u"jobs"_s, kJobs},
              {u"relative-to"_s, kRelativeTo}};
    return table;
}

OptionTable watchOptions();

// Options whose value needs checking are applied by parseCommandLine itself.
const QHash<QString, OptionTable> &commandOptions()
{
    // The keys are the list of known commands, for the parser and for the "did you mean" search,
    // so a command without options still needs its empty table. A new command may also need a
    // place in validate() if it takes arguments, in needsSignIn() if it works without an account,
    // and in usageText(), from which commandHelp() cuts its help.
    static const QHash<QString, OptionTable> table{
        {u"login"_s,
         {{u"remember"_s,
           {Arity::Flag, [](Invocation &i, const QString &) { i.remember = true; }}}}},
        {u"logout"_s, {}},
        {u"permissions"_s, {}},
        {u"categories"_s, {}},
        {u"credits"_s, {{u"category"_s, {Arity::Value, setCategory}}}},
        {u"tags"_s, {{u"category"_s, {Arity::Value, setCategory}}}},
        {u"projects"_s, {}},
        {u"folders"_s, {{u"project"_s, {Arity::Value, setProject}}}},
        {u"quota"_s, {}},
        {u"probe"_s, {}},
        {u"options"_s,
         {{u"with-do-not-encode"_s,
           {Arity::Flag, [](Invocation &i, const QString &) { i.withDoNotEncode = true; }}}}},
        {u"upload"_s, uploadOptions()},
        {u"encode"_s,
         {{u"output"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.output = v; }}},
          {u"size"_s, kSize},
          // Accepted here only to be refused with a clear message below.
          {u"do-not-encode"_s,
           {Arity::Flag, [](Invocation &i, const QString &) { i.doNotEncode = true; }}},
          {u"preserve-original"_s, {Arity::Flag, setPreserve}},
          {u"retry"_s, kRetry},
          {u"jobs"_s, kJobs},
          {u"relative-to"_s, kRelativeTo}}},
        {u"watch"_s, watchOptions()},
        {u"status"_s, {}},
        // A resume runs as its upload did, with the same knobs for this command.
        {u"resume"_s,
         {{u"run"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.run = v; }}},
          {u"attempts"_s, kRetry},
          {u"jobs"_s, kJobs},
          {u"limit-rate"_s, kLimitRate}}},
        {u"discard"_s,
         {{u"run"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.run = v; }}}}},
        {u"profile"_s,
         {{u"select"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.select = v; }}}}},
        {u"audio-format"_s, {}},
        {u"trust"_s, {}},
        {u"help"_s, {}},
    };
    return table;
}

// A watch takes the destination options of upload, or encode's --output, and its own.
OptionTable watchOptions()
{
    // A copy, so the changes below leave upload's own table alone. An option added to
    // uploadOptions() is thereby accepted by watch as well, unless it is removed here, and may
    // need a check in validate().
    OptionTable table = uploadOptions();
    table.remove(u"relative-to"_s);
    table.insert(u"output"_s, {Arity::Value, [](Invocation &i, const QString &v) { i.output = v; }});
    table.insert(u"settle"_s, kSettle);
    table.insert(u"once"_s, {Arity::Flag, [](Invocation &i, const QString &) { i.once = true; }});
    return table;
}

// Levenshtein distance, for "did you mean" after a mistyped command.
qsizetype editDistance(const QString &a, const QString &b)
{
    // One row of the usual table is enough: before each round of the outer loop, row[j] is the
    // number of edits that turn the first i - 1 letters of a into the first j letters of b. For
    // "tag" and "tags" the row starts as 0 1 2 3 4, becomes 1 0 1 2 3, then 2 1 0 1 2, then 3 2 1
    // 0 1, and the last entry, 1, is the answer.
    QList<qsizetype> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // Keeps the value up and to the left, which row[0] and later row[j] lose when they are
        // overwritten.
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Saved before row[j] changes, because it is the diagonal of the next column.
            const qsizetype above = row[j];
            // The cheapest of dropping a letter of a, adding a letter of b, or going on from the
            // diagonal, which is free when the two letters are equal.
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The command a mistyped name most likely meant: within two edits, the closest first and
// the alphabetically first among equals; empty when none is that close.
QString closestCommand(const QString &name)
{
    QStringList commands = commandOptions().keys();
    // QHash gives its keys in no fixed order. Sorting them, together with the strict comparison
    // below, makes the choice among equally close commands the same on every run.
    commands.sort();
    QString best;
    // One more than the two edits allowed, so that the strict comparison accepts 2 and refuses 3.
    // "uplaod" needs two replaced letters to become "upload" and is still recognised.
    qsizetype bestDistance = 3;
    for (const QString &command : std::as_const(commands)) {
        // Only the typed name is put in lower case here. The parser's own lookup is
        // case-sensitive, so "Upload" is an unknown command, but at distance 0 it gets 'upload' as
        // the suggestion.
        const qsizetype distance = editDistance(name.toLower(), command);
        if (distance < bestDistance) {
            best = command;
            bestDistance = distance;
        }
    }
    return best;
}

// The invocation in the result stays as constructed: whatever had been read before the error is
// dropped.
ParseResult usageError(const QString &message)
{
    ParseResult result;
    result.kind = ParseResult::Kind::UsageError;
    result.message = message;
    return result;
}

ParseResult unknownCommand(const QString &name)
{
    const QString closest = closestCommand(name);
    if (closest.isEmpty())
        return usageError(
            QCoreApplication::translate("CommandLine", "unknown command \"%1\"").arg(name));
    // Both texts go into a single arg() call, which replaces the markers in one pass. With two
    // chained calls, a mistyped name that contains "%2" would receive the suggestion in its place.
    return usageError(
        QCoreApplication::translate("CommandLine", "unknown command \"%1\" (did you mean '%2'?)")
            .arg(name, closest));
}

// The command may be empty, which commandHelp() answers with the full help.
ParseResult helpFor(const QString &command)
{
    ParseResult result;
    result.kind = ParseResult::Kind::Help;
    result.invocation.command = command;
    return result;
}

// Leaves `out` alone when it returns false. Text that is not a whole number, or does not fit an
// int, is refused by toInt(). The minimum is itself allowed: "0" passes for --retry, with minimum
// 0, and fails for --size, with minimum 1.
bool readNumber(const QString &text, int minimum, int &out)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return false;
    out = value;
    return true;
}

// Returns the message for the first rule broken, or an empty string when the command line holds
// together. It compares only what was typed and looks at no file or server. With several mistakes
// the order of the checks decides which one is reported.
QString validate(const Invocation &i)
{
    const QString &c = i.command;
    const qsizetype n = i.arguments.size();

    // All three or none: a user name without --password-stdin is refused for every command, also
    // for those that need no sign-in.
    const bool anySignIn = !i.server.isEmpty() || !i.user.isEmpty() || i.passwordStdin;
    if (anySignIn && (i.server.isEmpty() || i.user.isEmpty() || !i.passwordStdin))
        return QCoreApplication::translate("CommandLine",
                                           "--server, --user and --password-stdin go together");
    if (c == "login"_L1 && !i.hasSignInOptions())
        return QCoreApplication::translate(
            "CommandLine", "login needs --server HOST --user NAME --password-stdin");

    if ((c == "credits"_L1 || c == "tags"_L1) && i.category.isEmpty())
        return QCoreApplication::translate("CommandLine", "%1 needs --category NAME").arg(c);
    if (c == "folders"_L1 && i.project.isEmpty())
        return QCoreApplication::translate("CommandLine", "folders needs --project NAME");
    if (c == "probe"_L1 && n == 0)
        return QCoreApplication::translate("CommandLine", "probe needs at least one PATH");
    if (c == "options"_L1 && n != 1)
        return QCoreApplication::translate("CommandLine", "options takes exactly one PATH");
    if (c == "trust"_L1 && n != 1)
        return QCoreApplication::translate("CommandLine", "trust takes exactly one PEM file");
    if (c == "audio-format"_L1) {
        // No argument at all is valid here, and the comparison below is case-sensitive, so "MP3"
        // is refused.
        if (n > 1)
            return QCoreApplication::translate("CommandLine",
                                               "audio-format takes at most one of mp3, m4a");
        if (n == 1 && i.arguments.first() != "mp3"_L1 && i.arguments.first() != "m4a"_L1)
            return QCoreApplication::translate("CommandLine",
                                               "audio-format is mp3 or m4a, not \"%1\"")
                .arg(i.arguments.first());
    }

    // The commands that may have arguments, whatever these mean: a path, a PEM file or a format.
    // Those left out are refused on their first argument, so a new command that takes some has to
    // be added here. "help" is not listed because the parser deals with its topic before it calls
    // validate().
    const bool takesPaths = c == "probe"_L1 || c == "options"_L1 || c == "upload"_L1
                            || c == "encode"_L1 || c == "trust"_L1 || c == "audio-format"_L1
                            || c == "watch"_L1;
    if (!takesPaths && n > 0)
        return QCoreApplication::translate("CommandLine",
                                           "%1 takes no arguments (unexpected \"%2\")")
            .arg(c, i.arguments.first());

    if (c == "upload"_L1) {
        // True when both destinations are given or neither is, since the two sides are then equal:
        // true == true, or false == false. Past this line exactly one is set, which lets the else
        // branch below assume a project.
        if (i.mediaLibrary == !i.project.isEmpty())
            return QCoreApplication::translate(
                "CommandLine", "upload needs either --media-library or --project NAME");
        if (i.mediaLibrary) {
            if (!i.folder.isEmpty() || i.hasDescription)
                return QCoreApplication::translate(
                    "CommandLine", "--folder and --description belong to --project uploads");
            if (i.doNotEncode)
                return QCoreApplication::translate(
                    "CommandLine", "--do-not-encode is offered for project uploads only");
            if (!i.credits.isEmpty() && i.category.isEmpty())
                return QCoreApplication::translate(
                    "CommandLine", "--credit needs --category: credits belong to a category");
        } else {
            if (i.folder.isEmpty())
                return QCoreApplication::translate("CommandLine",
                                                   "upload --project needs --folder NAME");
            if (!i.category.isEmpty() || !i.credits.isEmpty())
                return QCoreApplication::translate(
                    "CommandLine", "--category and --credit belong to --media-library uploads");
        }
        if (n == 0)
            return QCoreApplication::translate("CommandLine", "upload needs at least one PATH");
    }
    if (c == "watch"_L1) {
        if (n != 1)
            return QCoreApplication::translate("CommandLine", "watch takes exactly one DIR");
        // Counts the kinds of destination given, as with three of them a plain comparison of two
        // no longer does. --project NAME with --output DIR gives 2 and is refused, as is 0.
        const int destinations = (i.mediaLibrary ? 1 : 0) + (i.project.isEmpty() ? 0 : 1)
                                 + (i.output.isEmpty() ? 0 : 1);
        if (destinations != 1)
            return QCoreApplication::translate("CommandLine",
                                               "watch needs one of --media-library, --project "
                                               "NAME or --output DIR");
        if (!i.output.isEmpty()
            && (!i.tags.isEmpty() || !i.folder.isEmpty() || !i.category.isEmpty()
                || i.limitRate >= 0))
            return QCoreApplication::translate("CommandLine",
                                               "--output encodes here: it takes no upload options");
        if (i.mediaLibrary && (!i.folder.isEmpty() || i.hasDescription || i.doNotEncode))
            return QCoreApplication::translate("CommandLine",
                                               "--folder, --description and --do-not-encode "
                                               "belong to --project uploads");
        if (!i.project.isEmpty() && i.folder.isEmpty())
            return QCoreApplication::translate("CommandLine", "watch --project needs --folder NAME");
        if (!i.project.isEmpty() && (!i.category.isEmpty() || !i.credits.isEmpty()))
            return QCoreApplication::translate("CommandLine",
                                               "--category and --credit belong to "
                                               "--media-library uploads");
    }
    // A run has to be named before it is forgotten. resume has no such check and may come without
    // --run.
    if (c == "discard"_L1 && i.run.isEmpty())
        return QCoreApplication::translate("CommandLine", "discard needs --run ID");
    if (c == "encode"_L1) {
        if (i.output.isEmpty())
            return QCoreApplication::translate("CommandLine", "encode needs --output DIR");
        if (i.doNotEncode)
            return QCoreApplication::translate(
                "CommandLine", "--do-not-encode is offered for project uploads only");
        if (n == 0)
            return QCoreApplication::translate("CommandLine", "encode needs at least one PATH");
    }
    return {};
}

} // namespace

// Replaces each --options-file with the lines of its file, at the place where it stood, so the
// order of options is kept. On a file that cannot be opened it returns the arguments unchanged and
// sets `error`. Nothing else tells of the failure, and success does not clear `error`, so a caller
// should pass an empty string and look at it afterwards.
QStringList expandOptionsFiles(const QStringList &arguments, QString *error)
{
    QStringList out;
    bool optionsEnded = false;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString &arg = arguments.at(k);
        QString path;
        // Without a file name after it, a last --options-file falls through to the output, and the
        // parser then reports it as an unknown option.
        if (!optionsEnded && arg == "--options-file"_L1 && k + 1 < arguments.size())
            path = arguments.at(++k);
        else if (!optionsEnded && arg.startsWith("--options-file="_L1))
            path = arg.mid(int(qstrlen("--options-file=")));
        else {
            // After a "--" the rest are plain arguments, so a path that happens to be called
            // "--options-file" is passed on and not opened.
            optionsEnded = optionsEnded || arg == "--"_L1;
            out << arg;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            if (error)
                *error = QCoreApplication::translate("CommandLine", "--options-file %1: %2")
                             .arg(path, file.errorString());
            return arguments;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Each line becomes exactly one argument, with no splitting at spaces and no quotes taken
        // off. "--category=Evening News" works on one line, while "--category Evening News" would
        // be taken as one long option name; the value may also stand on the next line. What comes
        // from a file is not searched for further --options-file entries.
        for (const QString &line : lines) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(u'#'))
                out << trimmed;
        }
    }
    return out;
}

// Reads a number with an optional K, M or G: "500K" gives 500000 and "1.5M" gives 1500000. Zero is
// accepted. On false, `bytesPerSecond` is left as it was; it may also be null when only the check
// is wanted.
bool parseRate(const QString &text, qint64 *bytesPerSecond)
{
    // Decimal units, as the speeds the progress shows.
    QString number = text.trimmed();
    double unit = 1.0;
    if (number.endsWith(u'K', Qt::CaseInsensitive))
        unit = 1e3;
    else if (number.endsWith(u'M', Qt::CaseInsensitive))
        unit = 1e6;
    else if (number.endsWith(u'G', Qt::CaseInsensitive))
        unit = 1e9;
    // Only a suffix changes the unit from 1.0, so this is the test for having one. A lone "K"
    // leaves an empty text, which is refused below, and so is "10 K" for the space that stays
    // behind.
    if (unit != 1.0)
        number.chop(1);
    // Digits and at most one point: no sign, exponent, "inf" or "nan".
    if (number.isEmpty() || number.count(u'.') > 1
        || std::any_of(number.cbegin(), number.cend(), [](QChar c) {
               return c != u'.' && !(c >= u'0' && c <= u'9');
           }))
        return false;
    bool ok = false;
    const double value = number.toDouble(&ok) * unit;
    if (!ok || value >= 1e15)
        return false;
    // Rounds to whole bytes: "0.0004K" is 0.4 and becomes 0, which the next check refuses, as a 0
    // would read as no limit.
    const qint64 bytes = qint64(std::llround(value));
    if (bytes == 0 && value > 0.0)
        return false; // a fraction of a byte per second is no limit anyone means
    if (bytesPerSecond)
        *bytesPerSecond = bytes;
    return true;
}

// Returns an empty string when the host is usable and the message to show otherwise. `host` is
// written only in the first case and may be null. Messages quote the text as typed, before
// trimming.
QString serverHost(const QString &text, QString *host)
{
    // The client speaks HTTPS only and adds the scheme itself: "https://" is the same host,
    // "http://" asks for something the client will never do.
    QString rest;
    if (const QString refused = ServerSettings::hostFromTypedServer(text.trimmed(), &rest);
        !refused.isEmpty())
        return QCoreApplication::translate("CommandLine", "--server %1: %2").arg(text, refused);
    if (rest.isEmpty() || rest.contains("://"_L1))
        return QCoreApplication::translate("CommandLine", "--server takes a host name, not \"%1\"")
            .arg(text);
    if (host)
        *host = rest;
    return {};
}

bool Invocation::needsSignIn() const
{
    // Lists the exceptions, so a new command counts as needing a sign-in until it is added here.
    static const QStringList local{u"probe"_s,
                                   u"options"_s,
                                   u"encode"_s,
                                   u"profile"_s,
                                   u"audio-format"_s,
                                   u"trust"_s,
                                   u"logout"_s,
                                   // Its runs sign in, each for itself.
                                   u"watch"_s,
                                   u"status"_s,
                                   // An upload's resume signs in once it knows the run.
                                   u"resume"_s,
                                   u"discard"_s};
    return !local.contains(command);
}

// Stops at the first thing that settles the outcome: --help and --version win over mistakes
// further to the right, but not over one already met. Checks that need the whole command line wait
// until the loop is done.
ParseResult parseCommandLine(const QStringList &arguments)
{
    Invocation inv;
    bool optionsEnded = false;

    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString &arg = arguments.at(k);

        if (!optionsEnded && (arg == "--help"_L1 || arg == "-h"_L1)) {
            // "pavlex-cli upload --help" is the help of upload, as "pavlex-cli help upload".
            return helpFor(inv.command == "help"_L1 ? QString() : inv.command);
        }
        if (!optionsEnded && arg == "--version"_L1) {
            ParseResult result;
            result.kind = ParseResult::Kind::Version;
            return result;
        }
        // Only the first "--" is swallowed; a second one is an ordinary argument. The command
        // itself may still follow it.
        if (!optionsEnded && arg == "--"_L1) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as an argument, not an option. The first argument is the command, and
        // the later ones are kept in their order.
        if (optionsEnded || !arg.startsWith(u'-') || arg == "-"_L1) {
            if (inv.command.isEmpty()) {
                if (!commandOptions().contains(arg))
                    return unknownCommand(arg);
                inv.command = arg;
            } else {
                inv.arguments.append(arg);
            }
            continue;
        }
        if (!arg.startsWith("--"_L1))
            return usageError(
                QCoreApplication::translate("CommandLine", "unknown option \"%1\"").arg(arg));

        QString name = arg.mid(2);
        QString value;
        // Tells "--tag=" from "--tag". Both leave the value empty, but only the second may take
        // the next argument.
        bool inlineValue = false;
        // Cuts at the first "=" only, so the value may contain more of them:
        // "--credit=Location=Paris" gives the name "credit" and the value "Location=Paris".
        if (const qsizetype eq = name.indexOf(u'='); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inlineValue = true;
        }

        const OptionRule *rule = nullptr;
        // Global options are looked up first, so they work before and after the command, and a
        // command's own option of the same name would never be reached.
        if (auto it = globalOptions().constFind(name); it != globalOptions().constEnd()) {
            rule = &it.value();
        } else if (!inv.command.isEmpty()) {
            // value() returns a copy, yet the pointer taken from it outlives this block: QHash
            // copies share their entries, and the static table keeps them alive. This holds as
            // long as the copy is const and never detaches.
            const OptionTable &table = commandOptions().value(inv.command);
            if (auto jt = table.constFind(name); jt != table.constEnd())
                rule = &jt.value();
        }
        if (!rule) {
            if (inv.command.isEmpty())
                return usageError(
                    QCoreApplication::translate("CommandLine",
                                                "unknown option \"--%1\" (command options "
                                                "follow the command)")
                        .arg(name));
            return usageError(QCoreApplication::translate("CommandLine", "%1 has no option \"--%2\"")
                                  .arg(inv.command, name));
        }

        if (rule->arity == Arity::Flag) {
            if (inlineValue)
                return usageError(
                    QCoreApplication::translate("CommandLine", "--%1 takes no value").arg(name));
        } else if (!inlineValue) {
            if (k + 1 >= arguments.size())
                return usageError(
                    QCoreApplication::translate("CommandLine", "--%1 needs a value").arg(name));
            // The next argument is taken whatever it looks like, so in "--tag --help" the tag is
            // "--help" and no help is shown. The increment keeps the loop from reading it again.
            value = arguments.at(++k);
        }

        // These branches come before the general check for empty values, so an empty --size or
        // --jobs gets the message that names what it expects.
        if (name == "size"_L1) {
            if (!readNumber(value, 1, inv.size))
                return usageError(
                    QCoreApplication::translate("CommandLine",
                                                "--size takes a width in pixels, not \"%1\"")
                        .arg(value));
        } else if (name == "retry"_L1) {
            if (!readNumber(value, 0, inv.retry))
                return usageError(
                    QCoreApplication::translate("CommandLine", "--retry takes a count, not \"%1\"")
                        .arg(value));
        } else if (name == "jobs"_L1) {
            // readNumber() has already stored the count when the upper bound is checked. That does
            // no harm, as a refusal drops the whole invocation.
            if (!readNumber(value, 1, inv.jobs)
                || inv.jobs > EncodingSettings::kMaximumParallelEncodes)
                return usageError(QCoreApplication::translate("CommandLine",
                                                              "--jobs takes a count from 1 to "
                                                              "%1, not \"%2\"")
                                      .arg(EncodingSettings::kMaximumParallelEncodes)
                                      .arg(value));
        } else if (name == "settle"_L1) {
            bool ok = false;
            inv.settle = value.toDouble(&ok);
            // Written as a negated comparison because "nan" converts without error and compares
            // false with everything; "settle < 0.0" would let it through. Infinity fails the upper
            // bound.
            if (!ok || !(inv.settle >= 0.0) || inv.settle > 86400.0)
                return usageError(
                    QCoreApplication::translate("CommandLine", "--settle takes seconds, not \"%1\"")
                        .arg(value));
        } else if (name == "limit-rate"_L1) {
            if (!parseRate(value, &inv.limitRate))
                return usageError(
                    QCoreApplication::translate("CommandLine",
                                                "--limit-rate takes a speed such as 10M or "
                                                "500K (bytes per second), not \"%1\"")
                        .arg(value));
        } else if (name == "attempts"_L1) {
            if (!readNumber(value, 0, inv.attempts) || inv.attempts > 100)
                return usageError(QCoreApplication::translate("CommandLine",
                                                              "--attempts takes a count from 0 "
                                                              "to 100, not \"%1\"")
                                      .arg(value));
        } else if (name == "credit"_L1) {
            const qsizetype eq = value.indexOf(u'=');
            // Refuses a missing "=" (-1) as well as an empty name (0). An empty value is allowed:
            // "Location=" stores the name with an empty text.
            if (eq <= 0)
                return usageError(
                    QCoreApplication::translate("CommandLine",
                                                "--credit takes NAME=VALUE, not \"%1\"")
                        .arg(value));
            // Reached by options without a branch of their own above. --description may be empty;
            // for the others an empty value is treated as none. Flags have no value and pass on to
            // their function.
            inv.credits.append({value.left(eq), value.mid(eq + 1)});
        } else if (rule->arity == Arity::Value && value.isEmpty() && name != "description"_L1) {
            return usageError(
                QCoreApplication::translate("CommandLine", "--%1 needs a value").arg(name));
        } else if (name == "server"_L1) {
            QString host;
            if (const QString problem = serverHost(value, &host); !problem.isEmpty())
                return usageError(problem);
            inv.server = host;
        } else {
            rule->apply(inv, value);
        }
    }

    // Has to come before validate(), which would refuse the topic as an unexpected argument.
    if (inv.command == "help"_L1) {
        if (inv.arguments.size() > 1)
            return usageError(
                QCoreApplication::translate("CommandLine", "help takes at most one COMMAND"));
        if (inv.arguments.isEmpty())
            return helpFor({});
        const QString &topic = inv.arguments.first();
        if (!commandOptions().contains(topic) || topic == "help"_L1)
            return unknownCommand(topic);
        return helpFor(topic);
    }
    // Happens when only global options were given, as in "pavlex-cli --json". validate() would
    // find nothing wrong with that, and the result would be a run without a command.
    if (inv.command.isEmpty())
        return usageError(QCoreApplication::translate("CommandLine", "no command given"));
    if (const QString problem = validate(inv); !problem.isEmpty())
        return usageError(problem);

    ParseResult result;
    result.kind = ParseResult::Kind::Run;
    result.invocation = inv;
    return result;
}

// Cuts the help of one command out of usageText() instead of keeping a second copy, and so depends
// on its layout: a blank line between sections, two spaces before an entry, at least four before
// the lines that continue it.
QString commandHelp(const QString &command)
{
    if (command.isEmpty())
        return usageText();
    // The part of the full help that speaks of the command: for a run, its whole section
    // (the options that upload and encode share are noted there); else its own lines.
    const QString entry = u"  "_s + command;
    QStringList picked;
    for (const QString &section : usageText().split(u"\n\n"_s)) {
        const QStringList lines = section.split(u'\n');
        bool inEntry = false;
        QStringList own;
        for (const QString &line : lines) {
            // The space after the name keeps a command from matching a longer word that begins
            // with it. For "options" this picks its own line and the deeper one below it, and the
            // line of "profile", with only two spaces, ends the entry.
            if (line == entry || line.startsWith(entry + u' '))
                inEntry = true;
            else if (!line.startsWith("    "_L1))
                inEntry = false;
            if (inEntry)
                own << line;
        }
        if (own.isEmpty())
            continue;
        const bool run = command == "upload"_L1 || command == "encode"_L1;
        // mid(1) drops the section's heading. upload and encode therefore show each other's lines
        // too, along with the shared notes on --size, --retry and --jobs.
        picked << (run ? lines.mid(1) : own);
    }
    return QCoreApplication::translate("CommandLine",
                                       "Usage: pavlex-cli [GLOBAL OPTIONS] %1 [OPTIONS] "
                                       "[ARGUMENTS]\n\n%2\n\nGlobal options and exit status: "
                                       "pavlex-cli --help\n")
        .arg(command, picked.join(u'\n'));
}

QString usageText()
{
    // commandHelp() reads this text by its blank lines and indentation, so an edit or a
    // translation has to keep both. Limits are typed out here and not taken from the code: the 1
    // to 16 of --jobs must follow EncodingSettings::kMaximumParallelEncodes, which the parser
    // checks against.
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: pavlex-cli [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]\n"
        "\n"
        "Command-line ingest for the Pavlex media asset server, over the same session as the\n"
        "desktop application: the same acceptance rules, quota check, messages, remembered\n"
        "account and preferences.\n"
        "\n"
        "Global options:\n"
        "  --server HOST --user NAME --password-stdin\n"
        "                       sign in for this command only (password: first line of\n"
        "                       standard input); the remembered account is left alone\n"
        "  --ca-file PEM        also trust the CA certificates in PEM for this command\n"
        "  --json               print the result as one JSON document on standard output\n"
        "  --verbose            also show the session's log lines on standard error\n"
        "  --help, --version\n"
        "  help [COMMAND]       the help of one command (also: COMMAND --help)\n"
        "\n"
        "Account and catalogue:\n"
        "  login [--remember]             sign in; --remember keeps the account for later\n"
        "                                 commands and for the application\n"
        "  logout                         forget the remembered account\n"
        "  permissions                    what the account may upload to\n"
        "  categories                     the Media Library categories\n"
        "  credits --category NAME        the credit fields of a category\n"
        "  tags --category NAME           the tags of a category\n"
        "  projects                       the projects\n"
        "  folders --project NAME         the folders of a project\n"
        "  quota                          the storage used and available\n"
        "\n"
        "Files (no sign-in needed):\n"
        "  probe PATH...                  what ffprobe finds in each file\n"
        "  options PATH [--with-do-not-encode]\n"
        "                                 the target sizes offered for a video\n"
        "  profile [--select NAME]        show or choose the encoding profile\n"
        "  audio-format [mp3|m4a]         show or choose the audio format\n"
        "  trust PEM                      trust a private CA (also for the application)\n"
        "\n"
        "Runs:\n"
        "  upload --media-library [--category NAME] [--credit NAME=VALUE]...\n"
        "                       [--tag TAG]... PATH...\n"
        "  upload --project NAME --folder NAME [--description TEXT]\n"
        "                       [--tag TAG]... [--do-not-encode] PATH...\n"
        "  encode --output DIR PATH...\n"
        "                       (no sign-in needed)\n"
        "  upload and encode also take --size WIDTH, --preserve-original and --retry N\n"
        "  (when the run ends with failed files, run them again up to N times, waiting\n"
        "  2, 4, 8 ... seconds).\n"
        "  upload also takes --attempts N: a file whose upload fails on the way (lost\n"
        "  connection, time-out, server busy) is sent again up to N times within the run,\n"
        "  waiting 2, 4, 8 ... seconds (at most 5 minutes); 0 turns it off. The default is\n"
        "  the application's setting (3).\n"
        "  upload and encode also take --jobs N: encode up to N files at once (1 to 16),\n"
        "  in place of the \"Encode up to N files at once\" preference; uploads keep the\n"
        "  order of the files.\n"
        "  upload also takes --limit-rate RATE: at most RATE bytes a second for the whole\n"
        "  run (10M, 500K; M = 1000000, K = 1000; 0 for no limit), in place of the\n"
        "  \"Limit upload speed\" preference.\n"
        "  A folder is taken as dropped: walked recursively, hidden entries skipped, each\n"
        "  file keeping its path relative to the folder's parent.\n"
        "\n"
        "Watch folders:\n"
        "  watch DIR [--settle SECONDS] [--once]\n"
        "                       with upload's destination options, or --output DIR: take\n"
        "                       each file in DIR once it is complete (closed after\n"
        "                       writing and unchanged for SECONDS, 10 by default), as\n"
        "                       upload or encode would; a ledger keeps what was taken\n"
        "                       across restarts; --once takes what is there and ends with\n"
        "                       the run's status\n"
        "  status           the runs that did not finish, and the files the watch folders\n"
        "                   refused or could not send\n"
        "  --options-file FILE  more options, one a line (for service units)\n"
        "\n"
        "Unfinished runs:\n"
        "  resume [--run ID]  go on with a run that did not finish (killed, crashed, the\n"
        "                     computer went down): the files the server did not confirm\n"
        "                     are sent, finished encodes of unchanged files are used\n"
        "                     again; the last run when no ID is given; takes the global\n"
        "                     sign-in options and --attempts N, --jobs N, --limit-rate\n"
        "                     RATE as upload does\n"
        "  discard --run ID   forget an unfinished run and the encoded copies kept for it\n"
        "\n"
        "Exit status: 0 every file done; 1 some files failed or were refused; 2 usage;\n"
        "3 not signed in or sign-in failed; 4 the run failed (network, quota, disk full);\n"
        "130 Ctrl+C cancelled the run; 143 or 129 SIGTERM or SIGHUP stopped it and kept\n"
        "it for resume.\n");
}
