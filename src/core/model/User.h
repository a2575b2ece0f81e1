#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// The signed-in account.
class User final
{
public:
    User() = default;
    Q_DISABLE_COPY_MOVE(User)

    int ID() const { return m_ID; }
    void setID(int ID) { m_ID = ID; }

    // The server address exactly as the user typed it.
    QString pavlexUrl() const { return m_pavlexUrl; }
    void setPavlexUrl(const QString &pavlexUrl) { m_pavlexUrl = pavlexUrl; }

    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }

    // The token the server returned at sign-in; it authorises every later request.
    QString apiToken() const { return m_apiToken; }
    void setApiToken(const QString &apiToken) { m_apiToken = apiToken; }

private:
    int m_ID = 0;
    QString m_pavlexUrl;
    QString m_username;
    QString m_apiToken;
};

using UserPtr = std::shared_ptr<User>;
Q_DECLARE_METATYPE(UserPtr)
