/*
 * Keeps accounts, catalogue tables, sign-in tokens and storage counts in memory, backed by JSON
 * files and numbered folders below one directory. open() must run first: it loads the files and
 * rebuilds the counters from the folders it finds. After that, signIn turns a password into a
 * token, accountForToken turns the token back into an account, and that account is what hasAccess,
 * quotaFor and fits work on. One mutex that is not recursive guards the shared state, so a method
 * that takes it must not call another that does.
 */
#include "Store.h"

#include "DemoData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Applies to new hashes only. checkPassword takes the count from the stored text, so changing this
// number leaves existing passwords valid.
constexpr int kPasswordIterations = 20000;
constexpr qint64 kDefaultQuotaGiB = 100;

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count);
    return bytes;
}

QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // 32 bytes is the full length of a SHA-256 result; checkPassword refuses a stored hash of any
    // other length.
    QByteArray out(32, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(password.constData(),
                      int(password.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()),
                      int(salt.size()),
                      iterations,
                      EVP_sha256(),
                      int(out.size()),
                      reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// There is no salt here, because the same token must give the same key each time for the map
// lookup to find it.
QString tokenKey(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool readJsonFile(const QString &path, QJsonObject &object, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"cannot read "_s + path;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // This also catches valid JSON whose top level is an array. `object` is left untouched on
    // failure, so the caller keeps what it had.
    if (!document.isObject()) {
        error = path + u": not a JSON object ("_s + parseError.errorString() + u")"_s;
        return false;
    }
    object = document.object();
    return true;
}

bool writeJsonFile(const QString &path, const QJsonObject &object)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // interrupted write leaves the old file whole. commit() also reports an earlier failed write,
    // which is why write() is not checked by itself.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    return file.commit();
}

// Numbers arrive as JSON numbers or numeric strings in hand-written data files.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    // Fractions are cut towards zero, so 2.9 becomes 2. In the text branch " 42 " gives 42, while
    // "4.5" and "" give no value, as do null, booleans and absent columns.
    if (value.isDouble())
        return static_cast<qint64>(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

bool lessByColumn(const QJsonValue &a, const QJsonValue &b)
{
    // Rows without the column come first; numbers before texts.
    const bool aMissing = a.isUndefined() || a.isNull();
    const bool bMissing = b.isUndefined() || b.isNull();
    // Two missing values must compare as equal, false in both directions, or the sort would lack
    // the consistent order it requires.
    if (aMissing || bMissing)
        return aMissing && !bMissing;
    if (a.isDouble() && b.isDouble())
        return a.toDouble() < b.toDouble();
    if (a.isDouble() != b.isDouble())
        return a.isDouble();
    // Texts compare as texts even when they hold digits, so "10" comes before "9".
    return a.toVariant().toString().compare(b.toVariant().toString(), Qt::CaseInsensitive) < 0;
}

} // namespace

// The lock is held from start to end, so the helpers called here, incomingFolder() among them,
// must not take it themselves.
bool Store::open(const QString &dir,
                 const QString &demoUser,
                 const QString &demoPassword,
                 QString &error)
{
    std::lock_guard lock(m_mutex);
    m_dir = QDir(dir).absolutePath();
    if (!QDir().mkpath(m_dir + u"/uploads"_s) || !QDir().mkpath(m_dir + u"/crashreports"_s)) {
        error = u"cannot create the data folder "_s + m_dir;
        return false;
    }

    const QString dataPath = m_dir + u"/data.json"_s;
    // The demo user and password matter only on this first run; once the file exists, both
    // arguments are ignored.
    if (!QFile::exists(dataPath)) {
        QJsonObject data = demoData();
        QJsonArray accounts = data.value(u"accounts"_s).toArray();
        QJsonObject demo = accounts.at(0).toObject();
        demo.insert(u"username"_s, demoUser);
        demo.insert(u"password_hash"_s, hashPassword(demoPassword));
        accounts.replace(0, demo);
        data.insert(u"accounts"_s, accounts);
        if (!writeJsonFile(dataPath, data)) {
            error = u"cannot write "_s + dataPath;
            return false;
        }
    }
    // Freshly written data is read back as well, so a first run and later runs load through the
    // same path.
    if (!readJsonFile(dataPath, m_data, error))
        return false;

    QJsonObject tokens;
    QString ignored;
    // A missing or unreadable token file is no error: the server starts without tokens and users
    // sign in again.
    if (readJsonFile(m_dir + u"/tokens.json"_s, tokens, ignored)) {
        for (auto it = tokens.begin(); it != tokens.end(); ++it)
            m_tokens[it.key()] = it.value().toString();
    }

    // What earlier runs stored counts against the quota too.
    QDirIterator uploads(m_dir + u"/uploads"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (uploads.hasNext()) {
        const QString folder = uploads.next();
        bool ok = false;
        const int id = uploads.fileName().toInt(&ok);
        if (!ok)
            continue;
        // Numbering goes on after the highest folder found, gaps included: with 000003 and 000007
        // present, the next upload gets 000008.
        m_lastUpload = std::max(m_lastUpload, id);
        QJsonObject record;
        // A folder without a readable request.json still keeps its number taken but adds nothing
        // to anyone's usage.
        if (readJsonFile(folder + u"/request.json"_s, record, ignored)) {
            m_storedBytes[record.value(u"user"_s).toString()] += integerOf(
                                                                     record.value(u"storedBytes"_s))
                                                                     .value_or(0);
        }
    }
    QDirIterator reports(m_dir + u"/crashreports"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (reports.hasNext()) {
        reports.next();
        // A name that is not a number converts to 0, which cannot lower the maximum.
        m_lastCrashReport = std::max(m_lastCrashReport, reports.fileName().toInt());
    }
    // The incoming folder is emptied at every start, so nothing that must outlive a run may be
    // left in it.
    QDir(m_dir + u"/uploads/.incoming"_s).removeRecursively();
    QDir().mkpath(incomingFolder());
    return true;
}

// The result describes itself: pbkdf2-sha256$20000$, then the salt as 32 hex digits, $, and the
// hash as 64 hex digits. A new salt each time means that equal passwords give different texts.
QString Store::hashPassword(const QString &password)
{
    const QByteArray salt = randomBytes(16);
    return u"pbkdf2-sha256$%1$%2$%3"_s.arg(kPasswordIterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(pbkdf2(password.toUtf8(), salt, kPasswordIterations).toHex()));
}

bool Store::checkPassword(const QJsonObject &account, const QString &password)
{
    const QString stored = account.value(u"password_hash"_s).toString();
    if (stored.isEmpty()) {
        // Hand-written test data may give the password itself.
        const QJsonValue plain = account.value(u"password"_s);
        if (!plain.isString())
            return false;
        const QByteArray a = plain.toString().toUtf8();
        const QByteArray b = password.toUtf8();
        // CRYPTO_memcmp takes one length for both buffers, so the sizes have to match first. Its
        // running time does not depend on where the first difference lies.
        return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
    }
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != u"pbkdf2-sha256")
        return false;
    const int iterations = parts.at(1).toInt();
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // An unreadable count converts to 0 and is refused here. The length check keeps the 32-byte
    // comparison below inside `expected`.
    if (iterations <= 0 || expected.size() != 32)
        return false;
    const QByteArray actual = pbkdf2(password.toUtf8(), salt, iterations);
    return CRYPTO_memcmp(actual.constData(), expected.constData(), 32) == 0;
}

std::optional<QJsonObject> Store::signIn(const QString &username,
                                         const QString &password,
                                         QString &token)
{
    QJsonObject found;
    {
        std::lock_guard lock(m_mutex);
        const QJsonArray accounts = m_data.value(u"accounts"_s).toArray();
        for (const QJsonValue &value : accounts) {
            if (value.toObject().value(u"username"_s).toString() == username)
                found = value.toObject();
        }
    }
    // The slow hash runs outside the lock so that other requests are not held up.
    if (found.isEmpty() || !checkPassword(found, password))
        return std::nullopt;
    // 24 random bytes become 48 hex digits. The caller receives the only plain copy, since the map
    // and tokens.json hold just the hash.
    token = QString::fromLatin1(randomBytes(24).toHex());
    std::lock_guard lock(m_mutex);
    m_tokens[tokenKey(token)] = username;
    saveTokens();
    return found;
}

// The token leads to a user name and the account is then looked up by that name, so a token whose
// user is no longer in data.json gives no account.
std::optional<QJsonObject> Store::accountForToken(const QString &token) const
{
    if (token.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    const auto it = m_tokens.find(tokenKey(token));
    if (it == m_tokens.end())
        return std::nullopt;
    const QJsonArray accounts = m_data.value(u"accounts"_s).toArray();
    for (const QJsonValue &value : accounts) {
        if (value.toObject().value(u"username"_s).toString() == it->second)
            return value.toObject();
    }
    return std::nullopt;
}

// Expects the caller to hold the mutex, as signIn does; locking here would deadlock. The whole
// file is rewritten each time.
void Store::saveTokens() const
{
    QJsonObject tokens;
    for (const auto &[key, user] : m_tokens)
        tokens.insert(key, user);
    writeJsonFile(m_dir + u"/tokens.json"_s, tokens);
}

bool Store::listRows(const QString &section,
                     const QString &where,
                     const QString &orderBy,
                     QJsonArray &rows,
                     QString &error) const
{
    std::lock_guard lock(m_mutex);
    const QJsonObject tables = m_data.value(u"tables"_s).toObject();
    if (section.isEmpty() || !tables.contains(section)) {
        error = u"Unknown section"_s;
        return false;
    }
    QString column;
    qint64 value = 0;
    if (!where.isEmpty()) {
        // "media_type_idEQ1" gives column media_type_id and value 1. The column part is greedy, so
        // the last EQ splits the text: "xEQ5EQ6" means column xEQ5, value 6.
        static const QRegularExpression filter(u"^([A-Za-z_][A-Za-z0-9_]*)EQ(-?[0-9]+)$"_s);
        const QRegularExpressionMatch match = filter.match(where);
        if (!match.hasMatch()) {
            error = u"Cannot read the where clause"_s;
            return false;
        }
        column = match.captured(1);
        value = match.captured(2).toLongLong();
    }
    std::vector<QJsonObject> selected;
    const QJsonArray all = tables.value(section).toArray();
    for (const QJsonValue &row : all) {
        const QJsonObject object = row.toObject();
        // A column without an integer never equals the value, so "parentEQ0" does not find the
        // top-level folders, whose parent is null.
        if (column.isEmpty() || integerOf(object.value(column)) == value)
            selected.push_back(object);
    }
    if (!orderBy.isEmpty()) {
        // Rows that compare equal keep their order from the file. Ordering by a column that no row
        // has therefore changes nothing.
        std::stable_sort(selected.begin(),
                         selected.end(),
                         [&](const QJsonObject &a, const QJsonObject &b) {
                             return lessByColumn(a.value(orderBy), b.value(orderBy));
                         });
    }
    rows = QJsonArray();
    for (const QJsonObject &row : selected)
        rows.append(row);
    return true;
}

// An unknown section counts as an empty table and gives false. An empty matchColumn turns the
// second condition off. In the demo data, project_category id 211 with project_id 12 is found,
// with project_id 14 it is not.
bool Store::hasRow(const QString &section,
                   const QString &column,
                   qint64 value,
                   const QString &matchColumn,
                   qint64 matchValue) const
{
    std::lock_guard lock(m_mutex);
    const QJsonArray rows = m_data.value(u"tables"_s).toObject().value(section).toArray();
    return std::any_of(rows.begin(), rows.end(), [&](const QJsonValue &row) {
        const QJsonObject object = row.toObject();
        return integerOf(object.value(column)) == value
               && (matchColumn.isEmpty() || integerOf(object.value(matchColumn)) == matchValue);
    });
}

QJsonObject Store::taggingOption() const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue option = m_data.value(u"tagging_option"_s);
    if (option.isObject())
        return option.toObject();
    return QJsonObject{{u"status"_s, u"success"_s}, {u"managed_tags"_s, u"false"_s}};
}

// A table that is not listed is denied. If one is listed twice, the last entry decides; a number
// grants access when it is not 0, a text never does.
bool Store::hasAccess(const QJsonObject &account, const QString &table)
{
    bool access = false;
    const QJsonArray tables = account.value(u"permissions"_s).toArray();
    for (const QJsonValue &entry : tables) {
        const QJsonObject object = entry.toObject();
        if (object.value(u"table"_s).toString() == table) {
            const QJsonValue value = object.value(u"access"_s);
            access = value.isBool() ? value.toBool() : (value.isDouble() && value.toDouble() != 0);
        }
    }
    return access;
}

QJsonObject Store::quotaFor(const QJsonObject &account) const
{
    // Hand-written test accounts often leave the quota out; they get room enough.
    const QJsonObject quota = account.value(u"quota"_s).toObject();
    const qint64 total = integerOf(quota.value(u"total"_s)).value_or(kDefaultQuotaGiB);
    const qint64 baseUsed = integerOf(quota.value(u"used"_s)).value_or(0);
    std::lock_guard lock(m_mutex);
    const auto it = m_storedBytes.find(account.value(u"username"_s).toString());
    const qint64 stored = it == m_storedBytes.end() ? 0 : it->second;
    // Stored bytes are rounded up to whole KiB: 1 and 1024 bytes count as 1, 1025 as 2.
    return QJsonObject{{u"status"_s, u"success"_s},
                       {u"total"_s, total},
                       {u"used"_s, baseUsed + (stored + 1023) / 1024}};
}

// Takes no lock itself because quotaFor does. The demo account has 25 GiB, 26843545600 bytes, of
// which 3250000 KiB, 3328000000 bytes, are used, so up to 23515545600 more fit; filling the quota
// exactly is allowed. Nothing is reserved by asking.
bool Store::fits(const QJsonObject &account, qint64 bytes) const
{
    const QJsonObject quota = quotaFor(account);
    const qint64 totalBytes = integerOf(quota.value(u"total"_s)).value_or(0) * 1073741824LL;
    const qint64 usedBytes = integerOf(quota.value(u"used"_s)).value_or(0) * 1024;
    return usedBytes + bytes <= totalBytes;
}

// Changes only the count in memory. After a restart the sum comes from the storedBytes in each
// upload's request.json.
void Store::addStored(const QString &username, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_storedBytes[username] += bytes;
}

// `counter` is one of the members, raised under the lock so that two threads cannot get the same
// number. Number 7 becomes "000007"; six digits are a minimum, so longer numbers are not cut, and
// open() reads both forms back.
QString Store::newNumberedFolder(const QString &parent, int &counter, int &id)
{
    std::lock_guard lock(m_mutex);
    id = ++counter;
    const QString path = parent + u"/%1"_s.arg(id, 6, 10, QLatin1Char('0'));
    QDir().mkpath(path);
    return path;
}

QString Store::newUploadFolder(int &id)
{
    return newNumberedFolder(m_dir + u"/uploads"_s, m_lastUpload, id);
}

QString Store::newCrashReportFolder(int &id)
{
    return newNumberedFolder(m_dir + u"/crashreports"_s, m_lastCrashReport, id);
}

// The name is not a number, so the scan in open() cannot mistake this folder for a stored upload.
QString Store::incomingFolder() const
{
    return m_dir + u"/uploads/.incoming"_s;
}
