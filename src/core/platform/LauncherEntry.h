#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <optional>

// The application's entry in the docks and task bars that follow the launcher-entry signal
// (KDE Plasma's task manager, GNOME's docks): a progress bar over the application's icon
// while a run goes on. Where nothing listens the signal simply goes nowhere.
class LauncherEntry final
{
public:
    static constexpr QLatin1StringView kInterface{"com.canonical.Unity.LauncherEntry"};
    static constexpr QLatin1StringView kPath{"/com/orrindale/Pavlex/LauncherEntry"};

    // desktopId without ".desktop" ("com.orrindale.Pavlex").
    LauncherEntry(QDBusConnection bus, const QString &desktopId);

    // "application://com.orrindale.Pavlex.desktop": how the docks name the entry.
    static QString applicationUri(const QString &desktopId);
    // The properties of one update.
    static QVariantMap properties(std::optional<double> progress);

    // progress 0…1 shows it; nothing hides it. Repeats of what was sent last are not sent.
    void setProgress(std::optional<double> progress);

private:
    QDBusConnection m_bus;
    QString m_uri;
    bool m_sent = false;
    std::optional<double> m_last;
};
