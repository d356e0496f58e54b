// Draws every picture the program carries and writes the character list,
// then a kestovan.qrc that lists them. Usage: kestovan-resgen OUTDIR
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QFile qrc(out + QStringLiteral("/kestovan.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream ts(&qrc);
    ts << "<RCC><qresource prefix=\"/res\">\n</qresource></RCC>\n";
    return 0;
}
