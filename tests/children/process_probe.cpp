// A small program the process tests start on every system (Linux has sh, cat
// and sleep; Windows has none of them):
//   exit N                 ends with exit code N
//   args FILE ARG...       writes each ARG as "[ARG]\n" (UTF-8) into FILE
//   hex                    writes its standard input to standard output as
//                          hexadecimal digits (no line break: a console's
//                          text mode on Windows cannot change them)
//   pwd FILE               writes the working folder into FILE
//   sleep MS               waits MS milliseconds
//   tree FILE              starts "sleep 60000" as a child of its own, writes
//                          "<own id> <child id>" into FILE, then waits
//   noise                  writes 3000 lines and "LAST-LINE" to standard
//                          error, ends with exit code 4
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("exit"))
        return args.value(1).toInt();
    if (command == QLatin1String("args")) {
        QByteArray text;
        for (const QString& a : args.mid(2))
            text += '[' + a.toUtf8() + "]\n";
        return writeFile(args.value(1), text) ? 0 : 1;
    }
    if (command == QLatin1String("hex")) {
        QFile in;
        QFile out;
        if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
            return 1;
        out.write(in.readAll().toHex());
        return 0;
    }
    if (command == QLatin1String("pwd"))
        return writeFile(args.value(1), QDir::currentPath().toUtf8()) ? 0 : 1;
    if (command == QLatin1String("sleep")) {
        QThread::msleep(args.value(1).toULong());
        return 0;
    }
    if (command == QLatin1String("tree")) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("sleep"), QStringLiteral("60000")});
        child.start();
        if (!child.waitForStarted(10000))
            return 1;
        writeFile(args.value(1), QByteArray::number(QCoreApplication::applicationPid()) + ' '
                                      + QByteArray::number(child.processId()));
        child.waitForFinished(-1);
        return 0;
    }
    if (command == QLatin1String("noise")) {
        for (int i = 0; i < 3000; ++i)
            std::fputs("noise noise noise noise noise noise noise\n", stderr);
        std::fputs("LAST-LINE\n", stderr);
        return 4;
    }
    std::fprintf(stderr, "process_probe: unknown command\n");
    return 2;
}
