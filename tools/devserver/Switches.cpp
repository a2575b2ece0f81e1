/*
 * Holds the one table that describes the server's switches, and the functions that derive
 * everything else from it. The default settings, the check of incoming JSON changes and the lookup
 * of command-line options all walk this table, so a new entry there is picked up by all three. The
 * settings themselves live in a QJsonObject owned by the caller; nothing here keeps state besides
 * the constant table.
 */
#include "Switches.h"

using namespace Qt::StringLiterals;

namespace Switches {

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. C++ makes that first initialisation thread-safe.
const std::vector<Switch> &all()
{
    // Entries are filled by position: JSON name, option, kind, help text. Both the name and the
    // option must be unique, since lookups go by one or the other.
    static const std::vector<Switch> switches = {
        {"v2Only",
         "--v2-only",
         Kind::Flag,
         "the plain /api address answers 404; only /v2/api serves"},
        {"rateLimit",
         "--rate-limit",
         Kind::Integer,
         "BYTES: request bodies are read at most this many bytes per second (0: no limit)"},
        {"slowMs", "--slow", Kind::Integer, "MS: every answer waits this long before it is sent"},
        {"dripMs",
         "--drip",
         Kind::Integer,
         "MS: answers are sent one byte every MS milliseconds, their length announced"},
        {"htmlAnswers", "--html", Kind::Flag, "answers come as a text/html page"},
        {"notJsonAnswers",
         "--not-json",
         Kind::Flag,
         "answers come with status 200 and a JSON content type, but a body that is not JSON"},
        {"emptyAnswers",
         "--empty",
         Kind::Flag,
         "answers come with status 200, a JSON content type and an empty body"},
        {"forceStatus", "--status", Kind::Integer, "CODE: every answer has this HTTP status"},
        {"faultOnly",
         "--fault-only",
         Kind::Text,
         "TEXT: --slow, --drip, --html, --not-json, --empty and --status apply only to paths "
         "containing TEXT"},
        {"delayListings",
         "--delay-listings",
         Kind::Text,
         "LIST: listings whose where (e.g. media_type_idEQ1) or, without one, whose section is "
         "in this comma-separated list wait --delay-listings-ms before they answer"},
        {"delayListingsMs",
         "--delay-listings-ms",
         Kind::Integer,
         "MS: how long the listings chosen by --delay-listings wait"},
        {"refuseLogin",
         "--refuse-login",
         Kind::Flag,
         "sign-in answers without a token, whatever the password"},
        {"numericToken",
         "--numeric-token",
         Kind::Flag,
         "sign-in answers give api_token as a number, not as text"},
        {"rootAs",
         "--root-as",
         Kind::Text,
         "list|null: answers carry an empty list or null in place of their root (with "
         "--fault-only)"},
        {"failUploadAt", "--fail-upload", Kind::Integer, "N: the Nth upload gets HTTP 500"},
        {"refuseUploadAt",
         "--refuse-upload",
         Kind::Integer,
         "N: the Nth upload is refused (status \"error\")"},
        {"quotaUploadAt",
         "--quota-upload",
         Kind::Integer,
         "N: the Nth upload is refused with \"Storage Quota Exceeded\""},
        {"notJsonUploadAt",
         "--not-json-upload",
         Kind::Integer,
         "N: the Nth upload gets status 200 with a body that is not JSON"},
        {"dropUploadAt",
         "--drop-upload",
         Kind::Integer,
         "N: the connection of the Nth upload is dropped half way through its body"},
        {"cutReusedUploads",
         "--cut-reused-uploads",
         Kind::Flag,
         "an upload that comes over a kept-alive connection that has served a request before is "
         "cut before its answer, as by a server that closes idle connections; the client's "
         "resend over a new connection goes through"},
        {"flakyAttempts",
         "--flaky-attempts",
         Kind::Integer,
         "N: the first N attempts of each chosen upload fail as --flaky-fault says (the chosen "
         "uploads: those of the files named by --flaky-files; attempts are counted per file "
         "name)"},
        {"flakyFiles",
         "--flaky-files",
         Kind::Text,
         "NAMES: comma-separated file names whose uploads --flaky-attempts applies to (empty: "
         "every upload)"},
        {"flakyFault",
         "--flaky-fault",
         Kind::Text,
         "FAULT: drop (the connection is cut once file bytes arrive; the default), an HTTP "
         "status such as 503, refuse (status \"error\") or quota"},
        {"flakyRetryAfter",
         "--flaky-retry-after",
         Kind::Text,
         "VALUE: the Retry-After header of a --flaky-fault status answer (empty: none)"},
        {"discardFiles",
         "--discard-files",
         Kind::Flag,
         "uploaded files are counted and hashed but not kept"},
        {"redirectTo",
         "--redirect-to",
         Kind::Text,
         "ORIGIN: requests under /api/ are answered 307 with the same path under ORIGIN/v2/api/ "
         "(e.g. https://localhost:PORT)"},
        {"answerPaddingBytes",
         "--pad-answers",
         Kind::Integer,
         "BYTES: API answers carry this many padding bytes in root.padding"},
        {"extraListingRows",
         "--extra-rows",
         Kind::Integer,
         "N: listings carry N more tiny rows after their own"},
        {"versionMac",
         "--version-mac",
         Kind::Text,
         "VERSION: the version_mac of the version document (default 1.0.0)"},
        {"versionLinux",
         "--version-linux",
         Kind::Text,
         "VERSION: the version_linux of the version document (default 1.0.0; empty: the "
         "document has only version_mac, as for a release without Linux builds)"},
    };
    return switches;
}

// Gives each switch a value of the JSON type that merge() demands for its kind, for example false
// for "v2Only", 0 for "slowMs" and an empty string for "rootAs".
QJsonObject defaults()
{
    QJsonObject object;
    for (const Switch &s : all()) {
        const QString name = QString::fromLatin1(s.name);
        switch (s.kind) {
        case Kind::Flag:
            object.insert(name, false);
            break;
        case Kind::Integer:
            object.insert(name, 0);
            break;
        case Kind::Text:
            object.insert(name, QString());
            break;
        }
    }
    // These two replace the empty strings that the loop has just inserted, so they must come after
    // it. For versionLinux an empty string has a meaning of its own: the version document then
    // leaves out version_linux.
    object.insert(u"versionMac"_s, u"1.0.0"_s);
    object.insert(u"versionLinux"_s, u"1.0.0"_s);
    return object;
}

// Changes are collected in a copy and handed over only at the end, so one bad member leaves
// `switches` as it was: {"slowMs": 200, "nope": 1} fails on "nope" and slowMs keeps its old value.
// Empty `changes` succeed and alter nothing. `error` is written only on failure and names the
// first member refused.
bool merge(QJsonObject &switches, const QJsonObject &changes, QString &error)
{
    QJsonObject result = switches;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const Switch *known = nullptr;
        for (const Switch &s : all()) {
            // Only the exact JSON name matches, including case; the option form "--slow" is an
            // unknown switch here.
            if (it.key() == QLatin1StringView(s.name))
                known = &s;
        }
        if (!known) {
            error = u"unknown switch: "_s + it.key();
            return false;
        }
        const QJsonValue value = it.value();
        // No conversion between types takes place: 1 is refused for a flag, "5" for an integer,
        // and null for every kind. JSON numbers count as doubles in Qt, whole ones included, hence
        // isDouble() for integers. Zero is accepted, negative numbers are not.
        const bool fits = (known->kind == Kind::Flag && value.isBool())
                          || (known->kind == Kind::Integer && value.isDouble()
                              && value.toDouble() >= 0)
                          || (known->kind == Kind::Text && value.isString());
        if (!fits) {
            error = u"wrong value for switch: "_s + it.key();
            return false;
        }
        // Integers are stored without their fraction, so 2.9 becomes 2 and 0.5 becomes 0, which is
        // the default. Flags and texts are stored as they came.
        result.insert(it.key(),
                      known->kind == Kind::Integer
                          ? QJsonValue(static_cast<qint64>(value.toDouble()))
                          : value);
    }
    // Reached only when every member has passed, which is what makes the change all or nothing.
    switches = result;
    return true;
}

// Compares the whole argument including its dashes, so "--slow" is found but "--slow=200" is not.
// The result is null for an unknown option; otherwise it points into the static table and must not
// be freed. Its `kind` tells the caller whether the switch is a flag or holds a number or text.
const Switch *findOption(const QString &option)
{
    for (const Switch &s : all()) {
        if (option == QLatin1StringView(s.option))
            return &s;
    }
    return nullptr;
}

} // namespace Switches
