#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

// The fault and behaviour switches of the server. Each has a command-line form and a JSON
// name; tests change them at run time through the control endpoint with the JSON names.
namespace Switches {

enum class Kind { Flag, Integer, Text };

struct Switch
{
    const char *name;   // JSON name, e.g. "failUploadAt"
    const char *option; // command-line option, e.g. "--fail-upload"
    Kind kind;
    const char *help;
};

const std::vector<Switch> &all();

// Every switch at its default (off).
QJsonObject defaults();

// Applies the known members of `changes` to `switches`. Unknown names and values of the
// wrong type are refused as a whole, with the reason in `error`.
bool merge(QJsonObject &switches, const QJsonObject &changes, QString &error);

const Switch *findOption(const QString &option);

} // namespace Switches
