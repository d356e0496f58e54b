/*
 * Gives fuzz runs a private scratch folder and a Qt application without a screen, and turns broken
 * expectations into aborts that a fuzzer notices. init() has to run first, because scratch() and
 * writeScratch() rely on the folder it stores in g_scratch; further calls do nothing.
 * checkDecode() judges the result of a picture decoder, while fail() prints its message and
 * aborts.
 */
#include "FuzzSupport.h"

#include "core/pictures/JpegCodec.h" // kMaxPicturePixels

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

namespace {

QString g_scratch;

} // namespace

void init()
{
    if (!g_scratch.isEmpty())
        return;
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty())
        base = "/tmp";
    QByteArray tmpl = base + "/kestovan-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_scratch = QFile::decodeName(tmpl);
    for (const char* sub : {"tmp", "data", "config"})
        QDir().mkpath(g_scratch + QLatin1Char('/') + QLatin1String(sub));
    // The environment has to be set before QGuiApplication is made, since that is when Qt chooses
    // its platform plugin.
    qputenv("TMPDIR", tmpl + "/tmp");
    qputenv("XDG_DATA_HOME", tmpl + "/data");
    qputenv("XDG_CONFIG_HOME", tmpl + "/config");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));

    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "kestovan-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
    // The scratch folder goes when the process ends normally.
    std::atexit([] { QDir(g_scratch).removeRecursively(); });
}

QString scratch()
{
    return g_scratch;
}

QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = g_scratch + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "PROPERTY FAILED: %s\n%s\n", what, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

void checkDecode(bool sized, QSize header, const platform::Result<QImage>& decoded, int maxSide)
{
    // A refusal needs only a reason; the header size is not judged then.
    if (!decoded) {
        check(!decoded.error().isEmpty(), "a failed decode says why");
        return;
    }
    const QImage& img = *decoded;
    check(sized && header == img.size(), "the header size is the decoded size");
    // Widening before multiplying keeps the product from overflowing int, as 65536 x 65536 would.
    check(img.width() <= maxSide && img.height() <= maxSide
              && qint64(img.width()) * img.height() <= kMaxPicturePixels,
          "within the size limits");
}

} // namespace fuzz
