// The INI reader and writer: read every section and key, write one key (an
// existing one and a new one), read back. The written value must read back,
// every other key must keep its value and the sections their order.
#include "FuzzSupport.h"

#include "core/platform/AtomicFile.h"
#include "core/platform/TextCodec.h"
#include "core/formats/IniFile.h"
#include "core/formats/IniValue.h"

#include <QList>
#include <QPair>

namespace {

struct Entry {
    QString section;
    QString key;
    QString value;
};

QList<Entry> everything(const IniFile& ini)
{
    QList<Entry> out;
    for (const QString& s : ini.sections()) {
        for (const QString& k : ini.keys(s))
            out.append({s, k, ini.read(s, k, QStringLiteral("<missing>"))});
    }
    return out;
}

bool same(const QString& a, const QString& b)
{
    return platform::trimBlanks(a).compare(platform::trimBlanks(b), Qt::CaseInsensitive) == 0;
}

void writeAndReadBack(const QByteArray& bytes, const QString& section, const QString& key)
{
    IniFile ini = IniFile::fromBytes(bytes);
    const QList<Entry> before = everything(ini);
    const QStringList sectionsBefore = ini.sections();
    const QString value = QStringLiteral("v42");
    ini.write(section, key, value);

    fuzz::check(ini.read(section, key, QString()) == value, "the written value reads back",
                section + QLatin1Char('/') + key);

    // The bytes as written parse to the same thing as the object says. A
    // file is read as UTF-8 when it is valid UTF-8, else as GB18030. When a
    // replaced value held the only bytes that were not UTF-8, the rest of the
    // file is read as UTF-8 from then on; its bytes stay as they were, only
    // names and values beyond ASCII read differently. The comparisons below
    // hold for files that keep their encoding.
    const IniFile again = IniFile::fromBytes(ini.bytes());
    if (again.encoding() != IniFile::fromBytes(bytes).encoding())
        return;
    for (const IniFile* f : {static_cast<const IniFile*>(&ini), &again}) {
        fuzz::check(f->read(section, key, QString()) == value, "the written value reads back",
                    section + QLatin1Char('/') + key);
    }
    const QStringList sectionsAfter = again.sections();
    fuzz::check(sectionsAfter.mid(0, sectionsBefore.size()) == sectionsBefore, "the sections keep their order");
    for (const Entry& e : before) {
        if (same(e.section, section) && same(e.key, key))
            continue;
        fuzz::check(again.read(e.section, e.key, QStringLiteral("<missing>")) == e.value, "other keys keep their value",
                    e.section + QLatin1Char('/') + e.key);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const IniFile ini = IniFile::fromBytes(bytes);
    const QStringList sections = ini.sections();
    for (const QString& s : sections) {
        for (const QString& k : ini.keys(s)) {
            const QString v = ini.read(s, k, QString());
            fuzz::check(v.size() <= IniFile::MaxValueLength, "values are cut at 2047 characters");
            qint32 n = 0;
            if (parseIniInteger(v, &n)) {
                qint32 back = 0;
                fuzz::check(parseIniInteger(QString::number(n), &back) && back == n, "integers read back", v);
            }
        }
    }

    // A new key in a new section, a new key in an existing section, and an
    // existing key replaced.
    writeAndReadBack(bytes, QStringLiteral("FuzzSection"), QStringLiteral("fuzz_key"));
    if (!sections.isEmpty()) {
        const QString first = sections.first();
        writeAndReadBack(bytes, first, QStringLiteral("fuzz_key"));
        const QStringList keys = ini.keys(first);
        if (!keys.isEmpty())
            writeAndReadBack(bytes, first, keys.last());
    }

    // The same through a file, as the typed helpers do it.
    const QString path = fuzz::writeScratch(QStringLiteral("fuzz.ini"), bytes);
    const QString section = sections.isEmpty() ? QStringLiteral("Config") : sections.first();
    readIniValue(path, section, QStringLiteral("show"), IniValueType::Bool, true);
    readIniValue(path, section, QStringLiteral("png"), IniValueType::String, QString());
    readIniValue(path, section, QStringLiteral("size"), IniValueType::Float, 1.5);
    readIniValue(path, section, QStringLiteral("when"), IniValueType::DateTime, 0.0);
    if (const platform::Result<void> written = writeIniValue(path, section, QStringLiteral("show"), true, IniValueType::Bool);
        !written) {
        // Only UTF-16 text is refused, and it is left as it was.
        fuzz::check(platform::looksLikeUtf16(bytes), "writing a value into the scratch folder failed", written.error());
        IniFile refused;
        fuzz::check(!refused.load(path), "a refused file does not load");
        const platform::Result<QByteArray> now = platform::readWholeFile(path);
        fuzz::check((now ? *now : QByteArray()) == bytes, "a refused file is not changed");
        return 0;
    }
    IniFile written;
    // Read back as any reader would: a file that cannot be read is empty.
    static_cast<void>(written.load(path));
    if (written.encoding() == ini.encoding())
        fuzz::check(readIniValue(path, section, QStringLiteral("show"), IniValueType::Bool, false).toBool(),
                    "a written Boolean reads back");
    return 0;
}
