#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The encoding profiles shipped with the application and the user's choice among them.
//
// The session manager holds the process-wide instance (sharedInstance()) and forwards its
// profile members to it; FFmpegUtilities reads the selection from the same instance. Tests
// may create stores of their own. Main thread only.
class ProfileStore final
{
public:
    ProfileStore();

    static ProfileStore &sharedInstance();

    // Reads "PavlexRecommended", "High" and "Ultra" (type json) from the application's
    // resources, in that order, appending each to encodeProfiles(). A file that is missing or
    // does not parse is logged and left out.
    void loadProfilesFromBundle();

    // Reads the named .json files from a folder instead of the resources, in the given order.
    void loadProfilesFromFolder(const QString &folder, const QStringList &names);

    QList<QJsonObject> encodeProfiles() const { return m_encodeProfiles; }
    void setEncodeProfiles(const QList<QJsonObject> &profiles) { m_encodeProfiles = profiles; }

    // The selected profile's name. This setter only sets the field: the session manager
    // fills it from the preferences when it is created.
    QString selectedProfile() const { return m_selectedProfile; }
    void setSelectedProfile(const QString &name) { m_selectedProfile = name; }

    QStringList getProfileNames() const;
    // The last loaded profile whose profileName equals the name.
    std::optional<QJsonObject> getProfileWithName(const QString &name) const;
    std::optional<QJsonObject> getSelectedProfile() const;

    // Selects the profile and hands the name to the selection writer.
    void setProfileWithName(const QString &name);

    // Where setProfileWithName() remembers the choice; none by default. A session that
    // keeps its own preferences store either sets one here or, like DataManager, sets the
    // field with setSelectedProfile() and writes the preference "selectedProfile" itself.
    using SelectionWriter = std::function<void(const QString &)>;
    void setSelectionWriter(SelectionWriter writer) { m_selectionWriter = std::move(writer); }

    // HTML tables of the profile's presets and thresholds, styled by "profileSummary.css"
    // (found in the resource folder ":/profiles").
    QString getSummaryForSelectedProfile() const;
    QString getSummaryForProfileWithName(const QString &name) const;

    // The resource folder that holds the profiles and the style sheet; the view that shows
    // the summary searches it for "profileSummary.css".
    static QString resourceFolder();

private:
    void appendProfileFile(const QString &path);

    QList<QJsonObject> m_encodeProfiles;
    QString m_selectedProfile;
    SelectionWriter m_selectionWriter;
};
