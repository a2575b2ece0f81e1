#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <mutex>
#include <optional>

// The server's data: the catalogue and accounts of DIR/data.json, the issued tokens
// (DIR/tokens.json, only their SHA-256 is kept) and the storage in use per account, counted
// from what lies under DIR/uploads. Every member may be called from any server thread.
class Store
{
public:
    // Reads DIR/data.json, writing the demo data there first when it does not exist.
    bool open(const QString &dir,
              const QString &demoUser,
              const QString &demoPassword,
              QString &error);

    QString dir() const { return m_dir; }

    // The account whose user name and password match; a new token is issued for it.
    std::optional<QJsonObject> signIn(const QString &username,
                                      const QString &password,
                                      QString &token);
    std::optional<QJsonObject> accountForToken(const QString &token) const;

    // Rows of `section`, filtered by "columnEQinteger" and ordered by a column. Returns false
    // for an unknown section or a filter it cannot read.
    bool listRows(const QString &section,
                  const QString &where,
                  const QString &orderBy,
                  QJsonArray &rows,
                  QString &error) const;
    bool hasRow(const QString &section,
                const QString &column,
                qint64 value,
                const QString &matchColumn = QString(),
                qint64 matchValue = 0) const;

    QJsonObject taggingOption() const;

    static bool hasAccess(const QJsonObject &account, const QString &table);

    // Quota in the answer's units: total in GiB, used in KiB.
    QJsonObject quotaFor(const QJsonObject &account) const;
    // Whether `bytes` more still fit in the account's quota.
    bool fits(const QJsonObject &account, qint64 bytes) const;
    void addStored(const QString &username, qint64 bytes);

    // A new, empty folder for one stored upload (DIR/uploads/NNNNNN) and its number.
    QString newUploadFolder(int &id);
    QString newCrashReportFolder(int &id);
    QString incomingFolder() const;

    static QString hashPassword(const QString &password);
    static bool checkPassword(const QJsonObject &account, const QString &password);

private:
    QString newNumberedFolder(const QString &parent, int &counter, int &id);
    void saveTokens() const;

    mutable std::mutex m_mutex;
    QString m_dir;
    QJsonObject m_data;
    std::map<QString, QString> m_tokens; // SHA-256 of a token (hex) -> user name
    std::map<QString, qint64> m_storedBytes;
    int m_lastUpload = 0;
    int m_lastCrashReport = 0;
};
