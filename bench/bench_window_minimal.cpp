// The baseline of the window-start benchmark: the least a Qt Widgets program does to show a
// window of the same size with a line of text, until it is first painted.
#include "bench_window_start.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(u"Sign in"_s);
    window.resize(940, 640);
    FirstPaint paint([&window](QWidget *widget) { return widget == &window; });
    window.show();
    return QApplication::exec();
}
