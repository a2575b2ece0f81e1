#include "settings/KeychainManager.h"

#include "model/User.h"
#include "model/ValidObjects.h"
#include "settings/BCCKeychain.h"

#include <QJsonDocument>
#include <QJsonObject>

KeychainManager &KeychainManager::sharedInstance()
{
    static KeychainManager instance;
    return instance;
}

KeychainManager::KeychainManager(const QString &serviceName)
    : m_serviceName(serviceName)
{}

UserPtr KeychainManager::rememberedUser() const
{
    const QString text = itemForKey(kUserInfoKey);
    if (text.isEmpty())
        return nullptr;
    // Text that is not a JSON object reads as an empty object: every field stays empty.
    const QJsonObject info = QJsonDocument::fromJson(text.toUtf8()).object();
    auto user = std::make_shared<User>();
    user->setUsername(ValidObjects::stringForKey(info, QStringLiteral("username")));
    user->setID(ValidObjects::intForKey(info, QStringLiteral("userID")));
    user->setPavlexUrl(ValidObjects::stringForKey(info, QStringLiteral("pavlexUrl")));
    user->setApiToken(ValidObjects::stringForKey(info, QStringLiteral("apiToken")));
    return user;
}

QByteArray KeychainManager::userInfoText(const User &user)
{
    const QJsonObject info{{QStringLiteral("userID"), user.ID()},
                           {QStringLiteral("pavlexUrl"), user.pavlexUrl()},
                           {QStringLiteral("username"), user.username()},
                           {QStringLiteral("apiToken"), user.apiToken()}};
    return QJsonDocument(info).toJson(QJsonDocument::Compact);
}

void KeychainManager::saveUserInfoForUser(const UserPtr &user)
{
    if (!user)
        return;
    saveItem(QString::fromUtf8(userInfoText(*user)), kUserInfoKey);
}

void KeychainManager::deleteDataSavedInKeychain()
{
    deleteItemForKey(kUserInfoKey);
}

QString KeychainManager::itemForKey(const QString &key) const
{
    return BCCKeychain::getPasswordStringForUsername(key, m_serviceName).value_or(QString());
}

void KeychainManager::saveItem(const QString &text, const QString &key)
{
    BCCKeychain::storeUsername(key, text, m_serviceName, true);
}

void KeychainManager::deleteItemForKey(const QString &key)
{
    BCCKeychain::storeUsername(key, QString::fromLatin1(""), m_serviceName, true);
}
