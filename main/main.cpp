// Vistrello: the wallpaper changer's program entry.

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistrello"));
    return 0;
}
