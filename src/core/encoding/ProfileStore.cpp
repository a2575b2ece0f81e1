/*
 * Loads encoding profiles from JSON files, finds them by name and renders one as an HTML summary.
 * Profiles stay raw JSON objects in load order, and the selection is only a name, looked up again
 * at each use. A selection can therefore be set before the profiles are loaded, and may match none
 * of them.
 */
#include "encoding/ProfileStore.h"

#include "encoding/EncodingLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

// A profile's values as plain text: an integer 1920 as 1920, a string as it is.
QString plainText(const QJsonValue &value)
{
    // With 16 significant digits a bit rate of 1500000 prints in full, where the default of 6
    // would give 1.5e+06. Other types, and a missing key, give an empty cell.
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 16);
    return QString();
}

// One three-column table row; cell is the tag name, "td" for values and "th" for headings.
QString row(const QString &first,
            const QString &second,
            const QString &third,
            const char *cell = "td")
{
    const QString open = u'<' + QLatin1StringView(cell) + u'>';
    const QString close = "</"_L1 + QLatin1StringView(cell) + u'>';
    return "<tr>"_L1 + open + first + close + open + second + close + open + third + close
           + "</tr>"_L1;
}

QString presetRows(const QJsonArray &presets)
{
    QString rows;
    // Rows keep the order of the profile. A preset with width 1920 and height 1080 starts its row
    // with "1920x1080".
    for (const QJsonValue &entry : presets) {
        const QJsonObject preset = entry.toObject();
        rows += row(plainText(preset.value("width"_L1)) + u'x'
                        + plainText(preset.value("height"_L1)),
                    plainText(preset.value("minBitrate"_L1)),
                    plainText(preset.value("maxBitrate"_L1)));
    }
    return rows;
}

} // namespace

ProfileStore::ProfileStore() = default;

ProfileStore &ProfileStore::sharedInstance()
{
    // Created at the first call and shared by later ones.
    static ProfileStore store;
    return store;
}

QString ProfileStore::resourceFolder()
{
    // The ":/" prefix is Qt's resource system, which QFile opens like a folder on disk; that lets
    // both loaders share one path.
    return u":/profiles"_s;
}

// Adds to the list without replacing anything, so loading the same file twice leaves two entries.
// A failure here does not stop the files that follow.
void ProfileStore::appendProfileFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcEncoding).noquote() << "Cannot read encoding profile" << path;
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Also turns away valid JSON whose top level is an array, since a profile has to be an object.
    if (!document.isObject()) {
        qCWarning(lcEncoding).noquote()
            << "Encoding profile" << path << "does not parse:" << error.errorString();
        return;
    }
    m_encodeProfiles.append(document.object());
}

void ProfileStore::loadProfilesFromBundle()
{
    loadProfilesFromFolder(resourceFolder(), {u"PavlexRecommended"_s, u"High"_s, u"Ultra"_s});
}

void ProfileStore::loadProfilesFromFolder(const QString &folder, const QStringList &names)
{
    // The order of names becomes the order of getProfileNames() and decides which of two profiles
    // with the same name is found.
    for (const QString &name : names)
        appendProfileFile(folder + u'/' + name + ".json"_L1);
}

QStringList ProfileStore::getProfileNames() const
{
    QStringList names;
    names.reserve(m_encodeProfiles.size());
    // One entry for each loaded profile, so positions match encodeProfiles(); a profile without a
    // name gives an empty entry and duplicates stay.
    for (const QJsonObject &profile : m_encodeProfiles)
        names.append(profile.value("profileName"_L1).toString());
    return names;
}

std::optional<QJsonObject> ProfileStore::getProfileWithName(const QString &name) const
{
    std::optional<QJsonObject> found;
    // The loop has no early exit: a later match replaces an earlier one, so a profile loaded
    // afterwards overrides its namesake. No match leaves the result without a value.
    for (const QJsonObject &profile : m_encodeProfiles) {
        if (profile.value("profileName"_L1).toString() == name)
            found = profile;
    }
    return found;
}

std::optional<QJsonObject> ProfileStore::getSelectedProfile() const
{
    return getProfileWithName(m_selectedProfile);
}

void ProfileStore::setProfileWithName(const QString &name)
{
    // The field is set before the writer runs, so a writer that asks this store sees the new
    // choice. The name is not checked against the loaded profiles.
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
    // A missing key reads as an empty object or array from here on, so a profile without one of
    // the sections gets that table with headings only.
    const QJsonObject presets = profile.value("encodePresets"_L1).toObject();
    const QString minBitrate = QCoreApplication::translate("ProfileStore", "Min Bitrate");
    const QString maxBitrate = QCoreApplication::translate("ProfileStore", "Max Bitrate");
    // Shared by the 16:9 and 4:3 tables; the threshold table builds its own because its first
    // column is a minimum size, not a resolution.
    const QString header = row(QCoreApplication::translate("ProfileStore", "Resolution"),
                               minBitrate,
                               maxBitrate,
                               "th");

    // The style sheet is named without a folder, so the view showing this text has to search
    // resourceFolder() for it.
    QString html = u"<html><head><link rel=\"stylesheet\" type=\"text/css\" "
                   "href=\"profileSummary.css\"></head>"_s;
    // The name is taken from the profile found, not from the argument, so an unknown name leaves
    // it blank in the heading.
    html += "<h3>"_L1
            + QCoreApplication::translate("ProfileStore", "Profile: %1")
                  .arg(plainText(profile.value("profileName"_L1)))
            + "</h3>"_L1;
    html += "<table><tr><th colspan=3>"_L1
            + QCoreApplication::translate("ProfileStore", "Bitrate ranges for 16:9 Videos")
            + "</th></tr>"_L1;
    html += header;
    html += presetRows(presets.value("16_9"_L1).toArray());
    html += "</table>"_L1;
    html += "<table style='margin-top:5px;'><tr><th colspan=3>"_L1
            + QCoreApplication::translate("ProfileStore", "Bitrate ranges for 4:3 Videos")
            + "</th></tr>"_L1;
    html += header;
    html += presetRows(presets.value("4_3"_L1).toArray());
    html += "</table>"_L1;
    html += "<table style='margin-top:5px;'><tr><th colspan=3>"_L1
            + QCoreApplication::translate("ProfileStore",
                                          "Bitrate Thresholds for non-16:9 and non-4:3")
            + "</th></tr>"_L1;
    html += row(QCoreApplication::translate("ProfileStore", "Min Width/Height"),
                minBitrate,
                maxBitrate,
                "th");
    // Shown in profile order, which carries meaning: FFmpegUtilities takes the first entry whose
    // minSize is reached.
    const QJsonArray thresholds = profile.value("dynamicBitrates"_L1).toArray();
    for (const QJsonValue &entry : thresholds) {
        const QJsonObject threshold = entry.toObject();
        html += row(plainText(threshold.value("minSize"_L1)),
                    plainText(threshold.value("minBitrate"_L1)),
                    plainText(threshold.value("maxBitrate"_L1)));
    }
    html += "</table>"_L1;
    html += "</body></html>"_L1;
    return html;
}
