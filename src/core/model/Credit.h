#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

// One credit field a Media Library category asks for, with what the user typed into it.
class Credit final
{
public:
    Credit() = default;
    Q_DISABLE_COPY_MOVE(Credit)

    int ID() const { return m_ID; }
    void setID(int ID) { m_ID = ID; }

    // The label shown beside the field.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // As the server sends it.
    QString status() const { return m_status; }
    void setStatus(const QString &status) { m_status = status; }

    // What the user typed; a credit left empty is not sent.
    QString stringValue() const { return m_stringValue; }
    void setStringValue(const QString &stringValue) { m_stringValue = stringValue; }

private:
    int m_ID = 0;
    QString m_name;
    QString m_status;
    QString m_stringValue;
};

using CreditPtr = std::shared_ptr<Credit>;
Q_DECLARE_METATYPE(CreditPtr)
