// Makes one fixed set of edits on a kit through the editing session and saves
// them, as a person does in the window: a new boot background, the menu moved,
// the timeout bar dragged, the menu font changed to the Hei face (so the boot
// font is rebuilt), the default entry and the timeout typed. Built for Linux
// and for Windows, so that the theme each system's build saves can be
// compared member for member and booted (tests/wine/windows_save_test.cpp).
// No title is painted: the systems draw text with their own font engines.
//   kestovan-save-edits KIT_FOLDER BACKGROUND_PICTURE
// Exit code 0 after a successful save; otherwise the reason on standard error.
#include "core/session/EditingSession.h"
#include "core/session/PreviewGeometry.h"

#include <QColor>
#include <QGuiApplication>

#include <cstdio>

namespace {

int failWith(const QString& text)
{
    std::fprintf(stderr, "kestovan-save-edits: %s\n", text.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return failWith(QStringLiteral("usage: kestovan-save-edits KIT_FOLDER BACKGROUND_PICTURE"));

    EditingSession session(args[1]);
    if (!session.start())
        return failWith(QStringLiteral("no private temporary folder"));
    const PrepareOutcome prepared = session.prepare();
    if (prepared.refused)
        return failWith(prepared.refusal);

    const platform::Result<BackgroundChoice> chosen = session.chooseBackground(args[2], BackgroundTarget::Boot, {});
    if (!chosen)
        return failWith(chosen.error());
    if (chosen->step != BackgroundChoice::Step::Adopted)
        return failWith(QStringLiteral("the background was not taken (step %1)").arg(int(chosen->step)));

    session.placeMenu(QPoint(150, 160));
    const QPoint bar = barRect(session.settings()).topLeft();
    session.beginBarDrag(bar, bar);
    session.endBarDrag(bar + QPoint(30, -40));

    FontChoice menu;
    menu.family = QStringLiteral("黑体");
    menu.pointSize = 16;
    menu.color = QColor(0xF0, 0xE0, 0x20);
    menu.bold = true;
    session.setMenuFont(menu);

    const SaveOutcome saved = session.save(QStringLiteral("2"), QStringLiteral("9"));
    session.finish();
    if (saved.failed())
        return failWith(saved.error.isEmpty() ? saved.result.error() : saved.error);
    return 0;
}
