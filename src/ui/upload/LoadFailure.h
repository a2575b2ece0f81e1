#pragma once

#include "model/ErrorResponse.h"

#include <QCoreApplication>
#include <QString>
#include <QVariant>

// What the forms say when a list they need (categories, credits, tags, projects, folders)
// could not be loaded: the server's own words inside one sentence.
inline QString loadFailureMessage(const QVariant &object)
{
    const ErrorResponsePtr error = object.value<ErrorResponsePtr>();
    return QCoreApplication::translate("LoadFailure",
                                       "Cannot connect to the Pavlex server. (Message: %1)")
        .arg(error ? error->message() : QString());
}
