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

// Leaves a file that already holds data untouched, so its time stamp does not
// make the build redo what depends on it.
platform::Result<void> writeIfChanged(const QString& path, const QByteArray& data)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return {};
    existing.close();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush())
        return platform::fail(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    return {};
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

    platform::Result<QList<resgen::Resource>> drawn = resgen::drawArtwork();
    if (!drawn)
        return fail(drawn.error());
    QList<resgen::Resource> resources = std::move(drawn).value();
    const platform::Result<QByteArray> chs = resgen::buildCharacterList();
    if (!chs)
        return fail(chs.error());
    resources.append({QStringLiteral("chs"), QStringLiteral("chs.txt"), *chs});

    QByteArray qrc("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/res\">\n");
    for (const resgen::Resource& r : resources) {
        const platform::Result<void> written = writeIfChanged(QDir(out).filePath(r.fileName), r.data);
        if (!written)
            return fail(written.error());
        qrc += "  <file alias=\"" + r.name.toUtf8() + "\">" + r.fileName.toUtf8() + "</file>\n";
    }
    qrc += "</qresource>\n</RCC>\n";
    const platform::Result<void> written = writeIfChanged(QDir(out).filePath(QStringLiteral("kestovan.qrc")), qrc);
    if (!written)
        return fail(written.error());
    return 0;
}
