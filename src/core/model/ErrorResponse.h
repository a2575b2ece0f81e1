#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

class QNetworkReply;

// A failure reported by the server client, carried as a value to the screen that shows it.
class ErrorResponse final
{
public:
    ErrorResponse() = default;
    // The message is shown to the user unchanged.
    explicit ErrorResponse(const QString &message);
    // Takes the reply's own description of its transport or HTTP failure.
    explicit ErrorResponse(const QNetworkReply &reply);
    Q_DISABLE_COPY_MOVE(ErrorResponse)

    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

    // True when the sign-in request itself failed (transport or HTTP level); false when the
    // server answered and refused, and for every other failure.
    bool isServerError() const { return m_isServerError; }
    void setIsServerError(bool isServerError) { m_isServerError = isServerError; }

    // True when the connection failed because the server's certificate comes from an issuer
    // this client does not know: the one failure that trusting a CA certificate may mend.
    bool isCertificateError() const { return m_isCertificateError; }
    void setIsCertificateError(bool isCertificateError)
    {
        m_isCertificateError = isCertificateError;
    }

private:
    QString m_message;
    bool m_isServerError = false;
    bool m_isCertificateError = false;
};

using ErrorResponsePtr = std::shared_ptr<ErrorResponse>;
Q_DECLARE_METATYPE(ErrorResponsePtr)
