// Installed fonts through fontconfig: families in every language, the alias
// table for Windows face names, and the face description of font files.
#include "core/platform/FontList.h"
#include "core/platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The installed WenQuanYi Zen Hei collection, found through fontconfig.
platform::FontFileInfo zenHeiCollection()
{
    for (const platform::FontFileInfo& info : platform::installedFontFiles()) {
        if (info.fileName.compare(QLatin1String("wqy-zenhei.ttc"), Qt::CaseInsensitive) == 0)
            return info;
    }
    return {};
}

TEST(FontsTest, FamiliesCarryEveryLanguage)
{
    QStringList families = platform::installedFamilies();
    EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Zen Hei")));
    EXPECT_TRUE(families.contains(QStringLiteral("文泉驿正黑")));
    EXPECT_EQ(families.removeDuplicates(), 0);
}

TEST(FontsTest, InstalledFamilyForUsesTheFaceThenItsAliases)
{
    struct Case {
        const char* face;
        const char* expected; // empty: not installed
    } cases[] = {
        {"WenQuanYi Zen Hei", "WenQuanYi Zen Hei"},
        {"wenquanyi zen hei", "wenquanyi zen hei"},
        {"文泉驿正黑", "文泉驿正黑"},
        {"黑体", "WenQuanYi Zen Hei"},
        {"SimHei", "WenQuanYi Zen Hei"},
        {"simhei", "WenQuanYi Zen Hei"},
        {"No Such Face Kestovan", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        EXPECT_EQ(platform::installedFamilyFor(QString::fromUtf8(c.face)), QString::fromUtf8(c.expected));
    }
}

TEST(FontsTest, CollectionDescriptionJoinsEveryFaceName)
{
    const platform::FontFileInfo zenHei = zenHeiCollection();
    ASSERT_FALSE(zenHei.path.isEmpty()) << "fonts-wqy-zenhei is not installed";
    EXPECT_TRUE(zenHei.path.endsWith(QLatin1Char('/') + zenHei.fileName));

    const QString description = platform::fontFileFaceNames(zenHei.path);
    const QStringList names = description.split(QLatin1Char('&'));
    EXPECT_GT(names.size(), 1) << description.toStdString();
    EXPECT_EQ(names.first(), QStringLiteral("WenQuanYi Zen Hei")) << description.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("WenQuanYi Zen Hei Mono")));
    EXPECT_TRUE(names.contains(QStringLiteral("文泉驿正黑")));

    // The installed list, the path and the bare name all give the same text.
    EXPECT_EQ(zenHei.faceNames, description);
    EXPECT_EQ(platform::fontFileFaceNames(zenHei.fileName), description);
}

// The name-table reader the Windows font list is made with describes every
// installed font file as the system's own list does (on Linux: fontconfig).
TEST(FontsTest, NameTablesGiveTheSystemsDescriptionOfEveryFontFile)
{
    const QList<platform::FontFileInfo> files = platform::installedFontFiles();
    ASSERT_FALSE(files.isEmpty());
    int same = 0;
    for (const platform::FontFileInfo& info : files) {
        SCOPED_TRACE(info.path.toStdString());
        EXPECT_EQ(platform::nameTableFaceNames(info.path), info.faceNames);
        same += platform::nameTableFaceNames(info.path) == info.faceNames;
    }
    std::printf("%d of %d installed font files described alike\n", same, int(files.size()));
}

// A font file where users keep them: a folder and a name in Chinese with
// spaces (on Windows such a name reaches no 8-bit file call).
TEST(FontsTest, NameTableOfAFontFileWithAChineseName)
{
    const platform::FontFileInfo zenHei = zenHeiCollection();
    ASSERT_FALSE(zenHei.path.isEmpty()) << "fonts-wqy-zenhei is not installed";
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/中文 字体-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("我的 黑体 字体.ttc"));
    ASSERT_TRUE(QFile::copy(zenHei.path, copy));
    EXPECT_EQ(platform::nameTableFaceNames(copy), zenHei.faceNames);
    EXPECT_EQ(platform::nameTableFamilies(copy).value(0), QStringLiteral("WenQuanYi Zen Hei"));
}

TEST(FontsTest, FilesThatAreNoFontsHaveNoDescription)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.ttf"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a font");
    f.close();
    EXPECT_TRUE(platform::fontFileFaceNames(text).isEmpty());
    EXPECT_TRUE(platform::fontFileFaceNames(dir.filePath(QStringLiteral("missing.ttc"))).isEmpty());
    EXPECT_TRUE(platform::fontFileFaceNames(QStringLiteral("no-such-font-kestovan.ttf")).isEmpty());
    EXPECT_TRUE(platform::fontFileFaceNames(QString()).isEmpty());
}

} // namespace
