/*
 * Turns the program's arguments into a StartOptions value, or into a ready-made text and exit code
 * when they ask for information or can't be used. One option table feeds both the parser and the
 * help text, so the two list the same names. Parsing settles syntax errors first, then help and
 * version, then leftover arguments, and last the kit folder, which is checked on disk. Nothing is
 * printed here: the caller writes the output and picks the stream from the action.
 */
#include "app/StartOptions.h"

#include "core/platform/Paths.h"
#include "core/platform/WindowSystem.h"
#include "core/platform/SpecialFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The command line's texts, translated in the context "StartOptions".
struct T {
    Q_DECLARE_TR_FUNCTIONS(StartOptions)
};

// The editor's own options, in the order the help lists them.
enum class Opt { Kit, BootPreview, Help, Version };

struct OptionRow {
    Opt id;
    QStringList names;
    const char* valueName; // nullptr: a switch
    const char* help;
};

const OptionRow* optionTable(int* count)
{
    // Built once on the first call, so the returned pointer stays good for the whole run. The
    // texts are only marked for translation here; T::tr looks them up at each use, so a
    // translation installed between two calls still takes effect.
    static const OptionRow rows[] = {
        {Opt::Kit, {QStringLiteral("k"), QStringLiteral("kit")}, QT_TRANSLATE_NOOP("StartOptions", "文件夹"),
         QT_TRANSLATE_NOOP("StartOptions",
                           "编辑该文件夹中的工具包，而不是数据文件夹中的；Default、Modify、Custom 和 msg.ok 也都放在"
                           "该文件夹里。相对路径从当前文件夹算起。")},
        {Opt::BootPreview, {QStringLiteral("boot-preview")}, nullptr,
         QT_TRANSLATE_NOOP("StartOptions",
                           "在虚拟机中启动工具包上次保存的主题，显示真实的启动界面（可在 --boot-preview 后写工具包文件夹）。")},
        {Opt::Help, {QStringLiteral("h"), QStringLiteral("help")}, nullptr,
         QT_TRANSLATE_NOOP("StartOptions", "显示本帮助并退出。")},
        {Opt::Version, {QStringLiteral("v"), QStringLiteral("version")}, nullptr,
         QT_TRANSLATE_NOOP("StartOptions", "显示版本并退出。")},
    };
    *count = int(std::size(rows));
    return rows;
}

// Options QApplication reads itself; they are accepted here and left to it.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                       "qwindowgeometry", "qwindowtitle", "qwindowicon", "style", "stylesheet",
                                       "session", "qmljsdebugger"};
// These take no value. A name that does take one belongs in the list above, or its value would be
// read as a positional argument and refused as superfluous.
const char* const kQtSwitches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString programName()
{
    return QStringLiteral("kestovan-theme");
}

// Columns a text takes on a terminal: CJK and other wide characters take two.
int terminalWidth(const QString& text)
{
    int width = 0;
    // "-k, --kit <文件夹>" has 15 characters but takes 18 columns, as its three CJK characters count
    // double. A character outside the BMP arrives as two surrogates of one column each, so it also
    // comes to two.
    for (const QChar ch : text) {
        const ushort c = ch.unicode();
        const bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

QString helpText()
{
    int count = 0;
    const OptionRow* rows = optionTable(&count);
    QStringList heads;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        QStringList dashed;
        for (const QString& n : rows[i].names)
            dashed << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        QString head = dashed.join(QStringLiteral(", "));
        if (rows[i].valueName)
            head += QStringLiteral(" <%1>").arg(T::tr(rows[i].valueName));
        heads << head;
        width = std::max(width, terminalWidth(head));
    }
    QString text = T::tr("用法：%1 [选项]").arg(programName()) + QLatin1Char('\n');
    text += T::tr("编辑 Kestovan 超级U盘装机工具的启动界面主题。") + QStringLiteral("\n\n");
    text += T::tr("选项：") + QLatin1Char('\n');
    // A second pass, because the padding needs the widest head: beside an 18-column head, "-h,
    // --help" takes 10 and gets 8 spaces. The three texts go into a single arg call, so a "%1"
    // inside one of them is not replaced in turn.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("  %1%2  %3\n")
                    .arg(heads[i], QString(width - terminalWidth(heads[i]), QLatin1Char(' ')), T::tr(rows[i].help));
    text += QLatin1Char('\n');
    text += T::tr("不带选项时，编辑器打开数据文件夹 %1 中的工具包。").arg(defaultKitFolder()) + QLatin1Char('\n');
    text += T::tr("没有工具包时，可以先做一个示例工具包来试用：") + QLatin1Char('\n');
    text += QStringLiteral("  kestovan-sample-kit ~/kit && kestovan-theme --kit ~/kit\n");
    return text;
}

StartOptions failure(const QString& problem)
{
    StartOptions out;
    out.action = StartOptions::Action::Fail;
    out.exitCode = kExitUsage;
    out.output = programName() + QStringLiteral(": ") + problem + QLatin1Char('\n') +
                 T::tr("用法：%1 [选项]；%1 --help 列出全部选项。").arg(programName()) + QLatin1Char('\n');
    return out;
}

} // namespace

QString defaultKitFolder()
{
    return platform::withSlash(specialFolderPath(26) + QStringLiteral("/Kestovan"));
}

QStringList rawArguments(int argc, char** argv)
{
    return platform::commandLineArguments(argc, argv);
}

// main calls this again once translations are installed, so it keeps no state between calls.
StartOptions parseStartOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    // "-platform" is one of Qt's options, not "-p -l -a ..."; "-k" stays the
    // short form of "--kit".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    int count = 0;
    const OptionRow* rows = optionTable(&count);
    // Runs parallel to rows: own[i] is built from rows[i], which the lookup below relies on.
    QList<QCommandLineOption> own;
    for (int i = 0; i < count; ++i) {
        QCommandLineOption o(rows[i].names, T::tr(rows[i].help));
        if (rows[i].valueName)
            o.setValueName(T::tr(rows[i].valueName));
        own << o;
        parser.addOption(o);
    }
    // Declared with a value name so that the parser consumes the word after the option: in
    // "-platform offscreen", "offscreen" must not end up among the positional arguments.
    for (const char* name : kQtValueOptions) {
        QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    for (const char* name : kQtSwitches) {
        QCommandLineOption o(QString::fromLatin1(name));
        o.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(o);
    }
    auto option = [&](Opt id) -> const QCommandLineOption& {
        for (int i = 0; i < count; ++i)
            if (rows[i].id == id)
                return own[i];
        Q_UNREACHABLE();
    };

    // parse only reports a fault, where process would print a message and exit by itself.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(T::tr("未知选项 %1。").arg(unknown.first()));
        // The only other fault: an option that takes a value was given none.
        const QString last = arguments.value(arguments.size() - 1);
        // The fault is pinned on --kit when the last argument is one of its names with one or two
        // dashes, as in "kestovan-theme --kit".
        for (const QString& name : option(Opt::Kit).names())
            if (last == QStringLiteral("-") + name || last == QStringLiteral("--") + name)
                return failure(T::tr("--kit 后面要写工具包文件夹。"));
        return failure(T::tr("选项缺少值（%1）。").arg(parser.errorText()));
    }
    // Help wins over version, and both over superfluous arguments, but an unknown option has
    // already failed above.
    if (parser.isSet(option(Opt::Help))) {
        StartOptions out;
        out.action = StartOptions::Action::Help;
        out.output = helpText();
        return out;
    }
    if (parser.isSet(option(Opt::Version))) {
        StartOptions out;
        out.action = StartOptions::Action::Version;
        out.output = programName() + QLatin1Char(' ') + QStringLiteral(KESTOVAN_VERSION) + QLatin1Char('\n');
        return out;
    }
    const bool bootPreview = parser.isSet(option(Opt::BootPreview));
    QStringList positional = parser.positionalArguments();
    // --boot-preview takes the kit folder as its one optional argument.
    QString bootKit;
    // The option is a switch to the parser, so the folder in "--boot-preview kit" arrives as a
    // positional argument. With --kit also given, that word stays in the list and is refused
    // below.
    if (bootPreview && !positional.isEmpty() && !parser.isSet(option(Opt::Kit)))
        bootKit = positional.takeFirst();
    if (!positional.isEmpty())
        return failure(T::tr("多余的参数 %1。要打开别处的工具包，请写 --kit 文件夹。").arg(positional.first()));

    StartOptions out;
    if (bootPreview)
        out.action = StartOptions::Action::BootPreview;
    if (parser.isSet(option(Opt::Kit)) || !bootKit.isEmpty()) {
        // If --kit is repeated, value returns the last one.
        const QString given = bootKit.isEmpty() ? parser.value(option(Opt::Kit)) : bootKit;
        if (given.isEmpty())
            return failure(T::tr("--kit 后面要写工具包文件夹。"));
        // A relative folder is taken from the working folder.
        const QFileInfo info(QDir::current(), given);
        // Tidied by text alone: "../kit/." given in /home/u becomes /home/kit.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // Tested before isDir, which is also false for a missing path and would give the wrong
        // message.
        if (!info.exists())
            return failure(T::tr("工具包文件夹 %1 不存在。").arg(platform::displayPath(path)));
        if (!info.isDir())
            return failure(T::tr("%1 不是文件夹；--kit 要的是工具包文件夹。").arg(platform::displayPath(path)));
        out.kitFolder = platform::withSlash(path);
    }
    return out;
}
