/*
 * Fills the message from text or a reply; isServerError stays false.
 */
#include "model/ErrorResponse.h"

#include <QNetworkReply>

ErrorResponse::ErrorResponse(const QString &message)
    : m_message(message)
{}

ErrorResponse::ErrorResponse(const QNetworkReply &reply)
    : m_message(reply.errorString())
{}
