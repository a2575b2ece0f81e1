#pragma once

#include <QString>

class QFile;

// Moving an encoded file from the work folder into the output folder of a local run.
namespace LocalMove {

enum class Outcome {
    Moved,
    Failed,   // the file stays where it was; nothing is left at the destination
    DiskFull, // as Failed, and the output folder's disk is full
};

struct Result
{
    Outcome outcome = Outcome::Failed;
    QString errorString;
};

// Never replaces a file at the destination. Within one file system the file is renamed;
// across file systems it is copied and the source removed once the copy is complete. A copy
// that fails part way removes what it wrote.
Result moveFile(const QString &source, const QString &destination);

// The copy step of moveFile(): copies source into the open destination and reports how the
// writes ended. The destination is left as it is (the caller removes a partial copy).
Result copyInto(const QString &source, QFile &destination);

} // namespace LocalMove
