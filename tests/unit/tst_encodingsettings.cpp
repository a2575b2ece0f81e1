/*
 * Exercises the parallel encode count through its stored value and its per-process override. The
 * steps share one settings store and build on each other, so their order matters.
 */
#include "encoding/EncodingSettings.h"

#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestEncodingSettings final : public QObject
{
    Q_OBJECT

private slots:
    // One at a time by default; stored counts are kept within bounds; the command line's own
    // count wins for its process and is never stored.
    void parallelEncodes()
    {
        // Clears earlier values; otherwise the default of 1 could not be observed.
        QSettings(u"Orrindale"_s, u"Pavlex"_s).clear();
        QCOMPARE(EncodingSettings::parallelEncodes(), 1);
        EncodingSettings::setParallelEncodes(3);
        QCOMPARE(EncodingSettings::parallelEncodes(), 3);
        EncodingSettings::setParallelEncodes(99);
        QCOMPARE(EncodingSettings::parallelEncodes(), EncodingSettings::kMaximumParallelEncodes);
        // Writes past the setter to show that reading also enforces the lower bound: -4 comes back
        // as 1.
        QSettings(u"Orrindale"_s, u"Pavlex"_s)
            .setValue(QLatin1StringView(EncodingSettings::kParallelEncodesKey), -4);
        QCOMPARE(EncodingSettings::parallelEncodes(), 1);

        EncodingSettings::setParallelEncodes(2);
        EncodingSettings::setParallelEncodesForThisProcess(4);
        QCOMPARE(EncodingSettings::parallelEncodes(), 4);
        QCOMPARE(QSettings(u"Orrindale"_s, u"Pavlex"_s)
                     .value(QLatin1StringView(EncodingSettings::kParallelEncodesKey))
                     .toInt(),
                 2);
        // Zero removes the override, so the stored 2 shows again.
        EncodingSettings::setParallelEncodesForThisProcess(0);
        QCOMPARE(EncodingSettings::parallelEncodes(), 2);
    }
};

QTEST_GUILESS_MAIN(TestEncodingSettings)
#include "tst_encodingsettings.moc"
