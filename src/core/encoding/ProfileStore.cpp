/*
 * Keeps the encoding profiles as raw JSON objects, together with the name of the selected one, and
 * renders a profile as HTML. Loading appends to one list in the order the files are read, and
 * lookups search that list by the "profileName" value inside each object, not by file name. The
 * selection is stored as a name and resolved at each request, so it may be set before the profiles
 * are loaded. The summary reads the JSON leniently: absent keys become blank cells or empty
 * tables.
 */
#include "encoding/ProfileStore.h"

#include "encoding/EncodingLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// A profile's values as plain text: an integer 1920 as 1920, a string as it is.
QString plainText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Sixteen significant digits keep large whole numbers out of exponent form: 8000000 prints as
    // 8000000, where the default of six digits would give 8e+06.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 16);
    // Booleans, nulls, arrays, objects and absent keys all give an empty string, which shows as a
    // blank cell.
    return QString();
}

// The last argument is the tag name of the three cells: "td" for data, "th" for a heading row. The
// texts go in as they are, so they may carry markup.
QString row(const QString &first,
            const QString &second,
            const QString &third,
            const char *cell = "td")
{
    const QString open = u'<' + QLatin1String(cell) + u'>';
    const QString close = QLatin1String("</") + QLatin1String(cell) + u'>';
    return QLatin1String("<tr>") + open + first + close + open + second + close + open + third
           + close + QLatin1String("</tr>");
}

// Each preset gives one row, its size joined with an x, as in 1920x1080. An entry that is not an
// object still gives a row, with blank bitrates and a lone x.
QString presetRows(const QJsonArray &presets)
{
    QString rows;
    for (const QJsonValue &entry : presets) {
        const QJsonObject preset = entry.toObject();
        rows += row(plainText(preset.value(QLatin1String("width"))) + QLatin1Char('x')
                        + plainText(preset.value(QLatin1String("height"))),
                    plainText(preset.value(QLatin1String("minBitrate"))),
                    plainText(preset.value(QLatin1String("maxBitrate"))));
    }
    return rows;
}

} // namespace

ProfileStore::ProfileStore() = default;

ProfileStore &ProfileStore::sharedInstance()
{
    // Built on the first call and kept until the program ends, so references to it stay valid
    // while the application runs.
    static ProfileStore store;
    return store;
}

QString ProfileStore::resourceFolder()
{
    return QStringLiteral(":/profiles");
}

void ProfileStore::appendProfileFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcEncoding).noquote() << "Cannot read encoding profile" << path;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A file whose top level is an array is left out too: the lookups need an object with named
    // keys.
    if (!document.isObject()) {
        qCWarning(lcEncoding).noquote()
            << "Encoding profile" << path << "does not parse:" << error.errorString();
        return;
    }
    // Loading adds to what is there. Reading the same folder twice lists every profile twice.
    m_encodeProfiles.append(document.object());
}

void ProfileStore::loadProfilesFromBundle()
{
    // This order is also the order in which getProfileNames() returns them.
    loadProfilesFromFolder(resourceFolder(),
                           {QStringLiteral("PavlexRecommended"),
                            QStringLiteral("High"),
                            QStringLiteral("Ultra")});
}

void ProfileStore::loadProfilesFromFolder(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        appendProfileFile(folder + QLatin1Char('/') + name + QLatin1String(".json"));
}

QStringList ProfileStore::getProfileNames() const
{
    QStringList names;
    names.reserve(m_encodeProfiles.size());
    // A profile without a text name still adds an empty string, so positions in this list match
    // those in encodeProfiles().
    for (const QJsonObject &profile : m_encodeProfiles)
        names.append(profile.value(QLatin1String("profileName")).toString());
    return names;
}

std::optional<QJsonObject> ProfileStore::getProfileWithName(const QString &name) const
{
    // The loop runs on after a match, so of two profiles with the same name the one loaded later
    // replaces the earlier one in lookups, though both names stay in getProfileNames().
    std::optional<QJsonObject> found;
    for (const QJsonObject &profile : m_encodeProfiles) {
        if (profile.value(QLatin1String("profileName")).toString() == name)
            found = profile;
    }
    return found;
}

std::optional<QJsonObject> ProfileStore::getSelectedProfile() const
{
    // Empty when nothing loaded carries the selected name, for instance before the profiles have
    // been read.
    return getProfileWithName(m_selectedProfile);
}

void ProfileStore::setProfileWithName(const QString &name)
{
    // The name is stored without checking that such a profile exists. It is set before the writer
    // runs, so a writer that asks the store sees the new choice; the test is needed because
    // calling an empty std::function throws.
    m_selectedProfile = name;
    if (m_selectionWriter)
        m_selectionWriter(name);
}

QString ProfileStore::getSummaryForSelectedProfile() const
{
    return getSummaryForProfileWithName(m_selectedProfile);
}

QString ProfileStore::getSummaryForProfileWithName(const QString &name) const
{
    // An unknown name gives the headings with empty tables rather than no text at all.
    const QJsonObject profile = getProfileWithName(name).value_or(QJsonObject());
    // Qt's conversions turn a missing or wrongly typed value into an empty object or array, so the
    // code below needs no checks of its own.
    const QJsonObject presets = profile.value(QLatin1String("encodePresets")).toObject();
    const QString minBitrate = QCoreApplication::translate("ProfileStore", "Min Bitrate");
    const QString maxBitrate = QCoreApplication::translate("ProfileStore", "Max Bitrate");
    const QString header = row(QCoreApplication::translate("ProfileStore", "Resolution"),
                               minBitrate,
                               maxBitrate,
                               "th");

    QString html = QStringLiteral("<html><head><link rel=\"stylesheet\" type=\"text/css\" "
                                  "href=\"profileSummary.css\"></head>");
    html += QLatin1String("<h3>")
            + QCoreApplication::translate("ProfileStore", "Profile: %1")
                  .arg(plainText(profile.value(QLatin1String("profileName"))))
            + QLatin1String("</h3>");
    html += QLatin1String("<table><tr><th colspan=3>")
            + QCoreApplication::translate("ProfileStore", "Bitrate ranges for 16:9 Videos")
            + QLatin1String("</th></tr>");
    // The 16:9 and 4:3 tables share this heading row. The third table has its own, because its
    // first column holds a minimum size instead of a resolution.
    html += header;
    html += presetRows(presets.value(QLatin1String("16_9")).toArray());
    html += QLatin1String("</table>");
    html += QLatin1String("<table style='margin-top:5px;'><tr><th colspan=3>")
            + QCoreApplication::translate("ProfileStore", "Bitrate ranges for 4:3 Videos")
            + QLatin1String("</th></tr>");
    html += header;
    html += presetRows(presets.value(QLatin1String("4_3")).toArray());
    html += QLatin1String("</table>");
    html += QLatin1String("<table style='margin-top:5px;'><tr><th colspan=3>")
            + QCoreApplication::translate("ProfileStore",
                                          "Bitrate Thresholds for non-16:9 and non-4:3")
            + QLatin1String("</th></tr>");
    html += row(QCoreApplication::translate("ProfileStore", "Min Width/Height"),
                minBitrate,
                maxBitrate,
                "th");
    // The thresholds lie at the top level of the profile, beside "encodePresets" and not inside
    // it.
    const QJsonArray thresholds = profile.value(QLatin1String("dynamicBitrates")).toArray();
    for (const QJsonValue &entry : thresholds) {
        const QJsonObject threshold = entry.toObject();
        html += row(plainText(threshold.value(QLatin1String("minSize"))),
                    plainText(threshold.value(QLatin1String("minBitrate"))),
                    plainText(threshold.value(QLatin1String("maxBitrate"))));
    }
    html += QLatin1String("</table>");
    html += QLatin1String("</body></html>");
    return html;
}
