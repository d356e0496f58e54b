// The "save-driver" entry: the main window on a prepared kit, shown and
// (in mode "save") saved after a change of the menu font size, each stage
// announced on standard output so a watching test can act between them.
#include "controls.h"
#include "Children.h"

#include "gui/window/MainWindow.h"
#include "gui/window/FontChooser.h"
#include "gui/preview/PlacementController.h"
#include "gui/controls/EventLabel.h"
#include "gui/controls/Dialogs.h"
#include "core/formats/ThemeConfig.h"

#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace dlg = platform::dialogs;

namespace {

const char kDriverMode[] = "KESTOVAN_SAVE_DRIVER";
const char kDriverPoints[] = "KESTOVAN_SAVE_POINTS";

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void sayMessages()
{
    for (const dlg::Shown& m : dlg::takeShownMessages()) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        say(QStringLiteral("MESSAGE %1 %2 | %3")
                .arg(m.icon == dlg::Icon::Error ? QStringLiteral("error") : QStringLiteral("info"), m.caption, text));
    }
}

// A stage that did not come out as the test expects: said, and exit code 1.
int failed(const QString& why)
{
    say(QStringLiteral("CHECK-FAILED ") + why);
    return 1;
}

} // namespace

// Mode "show" starts and shows the window, "save" also saves.
// The kit is the one named by XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR.
int runSaveDriver()
{
    const QByteArray mode = qgetenv(kDriverMode);
    if (mode != "show" && mode != "save") {
        std::fprintf(stderr, "%s must be show or save\n", kDriverMode);
        return 2;
    }
    say(QStringLiteral("DRIVER ") + QString::fromLatin1(mode));
    dlg::setAutomaticAnswers(true);
    dlg::setExitHook([](int code) {
        say(QStringLiteral("EXIT %1").arg(code));
        std::_Exit(code);
    });
    MainWindow form;
    // As the program does: SIGTERM, SIGINT and SIGHUP end it as closing does.
    form.endOnTerminationSignals();
    if (!form.runStartupChecks()) {
        sayMessages();
        say(QStringLiteral("CREATE-FAILED"));
        return 0;
    }
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return failed(QStringLiteral("the window was never shown"));
    sayMessages();
    say(QStringLiteral("SHOWN"));
    if (mode != "save")
        return 0;

    // The menu font at the size the parent asks for, through the font
    // dialog, and other menu values, so every file of the save changes.
    const ThemeSettings& s = form.settings();
    quint32 bgr = 0xFFFFFF;
    colorFromHexString(s.menuTextColor, &bgr);
    FontChoice choice;
    choice.family = s.menuFont;
    choice.pointSize = qEnvironmentVariableIntValue(kDriverPoints);
    choice.color = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    dlg::queueFont(choice);
    if (const platform::Result<void> chosen = form.fonts()->chooseMenuFont(); !chosen)
        return failed(chosen.error());
    if (form.settings().menuFontSize != choice.pointSize)
        return failed(QStringLiteral("the menu font size is %1, not %2")
                          .arg(form.settings().menuFontSize)
                          .arg(choice.pointSize));
    control<QLineEdit>(form, "edt_timeout")->setText(QStringLiteral("7"));
    control<QLineEdit>(form, "edt_defaultItem")->setText(QStringLiteral("2"));
    // A new title, placed by a double click on the preview: a new back.jpg.
    control<QLineEdit>(form, "edt_grldrTitle")->setText(QStringLiteral("Kestovan 启动菜单"));
    form.placement()->placeAt(control<EventLabel>(form, "img_Diy"), form.mapToGlobal(QPoint(260, 140)));

    dlg::queueMessageAnswer(dlg::Ok); // "the save takes a while"
    dlg::queueMessageAnswer(dlg::No); // stay in the editor afterwards
    say(QStringLiteral("SAVE-START"));
    QTest::mouseClick(control<EventLabel>(form, "img_SaveSetting"), Qt::LeftButton);
    waitForSaveEnd(form);
    sayMessages();
    say(QStringLiteral("SAVED"));
    return 0;
}
