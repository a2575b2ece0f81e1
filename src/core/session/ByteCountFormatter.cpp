#include "session/ByteCountFormatter.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

int ByteCountFormatter::decimalsFor(std::size_t unit, double value) const
{
    if (m_style == Style::Compact)
        return value < 100.0 ? 1 : 0;
    // Kilobytes are shown whole, megabytes with one decimal, larger units with two: enough to
    // see a transfer move without a flickering tail of digits.
    return unit == 0 ? 0 : (unit == 1 ? 1 : 2);
}

QString ByteCountFormatter::stringFromByteCount(quint64 bytes) const
{
    if (bytes < 1000)
        return QCoreApplication::translate("ByteCountFormatter", "%n byte(s)", nullptr, int(bytes));

    static constexpr std::array<const char *, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // Move to the next unit when rounding would show 1000 or more in this one.
    while (unit + 1 < units.size()) {
        const double scale = std::pow(10.0, decimalsFor(unit, value));
        if (std::round(value * scale) / scale < 1000.0)
            break;
        value /= 1000.0;
        ++unit;
    }
    QString number = m_locale.toString(value, 'f', decimalsFor(unit, value));
    const QString point = m_locale.decimalPoint();
    if (number.contains(point)) {
        while (number.endsWith(m_locale.zeroDigit()))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    return number + u' ' + QLatin1StringView(units[unit]);
}
