// Draws every picture the program carries and writes the character list,
// then a kestovan.qrc that lists them (prefix "/res", alias = resource name).
// Usage: kestovan-resgen OUTDIR
#include "tools/resgen/Artwork.h"
#include "tools/resgen/CharList.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "kestovan-resgen: %s\n", message.toLocal8Bit().constData());
    return 1;
}

bool writeIfChanged(const QString& path, const QByteArray& data, QString* error)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    existing.close();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: kestovan-resgen OUTDIR"));
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out))
        return fail(QStringLiteral("cannot create the folder %1").arg(out));

    // The captions are Chinese; without this face Qt would pick whatever
    // fallback happens to be installed and the pictures would differ.
    for (const QString& family : {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")}) {
        if (!QFontDatabase::hasFamily(family))
            return fail(QStringLiteral("the font \"%1\" is not installed (Debian packages fonts-wqy-zenhei, "
                                       "fonts-dejavu-core)")
                            .arg(family));
    }

    QString error;
    QList<resgen::Resource> resources = resgen::drawArtwork(&error);
    if (resources.isEmpty())
        return fail(error);
    const QByteArray chs = resgen::buildCharacterList(&error);
    if (chs.isEmpty())
        return fail(error);
    resources.append({QStringLiteral("chs"), QStringLiteral("chs.txt"), chs});

    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n");
    for (const resgen::Resource& r : resources) {
        if (!writeIfChanged(QDir(out).filePath(r.fileName), r.data, &error))
            return fail(error);
        qrc += "  <file alias=\"" + r.name.toUtf8() + "\">" + r.fileName.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    if (!writeIfChanged(QDir(out).filePath(QStringLiteral("kestovan.qrc")), qrc, &error))
        return fail(error);
    return 0;
}
