#pragma once

#include <QString>
#include <QStringList>

// Text of outside origin (file names, server names, messages) made safe for a line of the
// command's text output: control characters are written as escapes (\n, \t, \r, \e, \xNN,
// \uNNNN) and a backslash as \\, so a name can neither start a line of its own nor send the
// terminal a command, nor read like another name holding one.
// The JSON output needs none of this: the JSON writer escapes them itself.
QString printable(const QString &text);

// Names listed on one line, each in double quotes and separated by ", ": a name may hold a
// comma itself. A double quote inside a name is doubled, so that no name can close its own
// quotes early and read like two.
QString quotedList(const QStringList &names);
