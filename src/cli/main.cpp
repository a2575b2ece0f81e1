#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/BuildInfo.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orrindale"));
    QCoreApplication::setApplicationName(QStringLiteral("Pavlex"));
    QCoreApplication::setApplicationVersion(BuildInfo::shortVersion());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Command-line ingest for the Pavlex media asset server."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);
    return 0;
}
