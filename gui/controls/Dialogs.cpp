#include "gui/controls/Dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

#include <cstdio>
#include <deque>
#include <unistd.h>

namespace platform::dialogs {

namespace {

struct SeamState {
    bool automatic = false;
    std::deque<int> messageAnswers;
    std::deque<QString> fileNames;
    // A queued nullopt means a cancelled dialog, which differs from an empty queue, where the next
    // rule decides.
    std::deque<std::optional<FontChoice>> fonts;
    QList<Shown> shown;
    std::optional<FontChoice> lastOffered;
    std::function<void(int)> exitHook;
    std::function<int(const Shown&)> answerer;
};

SeamState& seam()
{
    static SeamState s;
    return s;
}

// The list order decides, not the bit values: Yes | No | Cancel gives Yes although Cancel has the
// lower bit. A mask with none of the four gives Ok.
int firstButton(int buttons)
{
    for (int b : {Ok, Yes, No, Cancel})
        if (buttons & b)
            return b;
    return Ok;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int messageBox(QWidget* owner, const QString& text, const QString& caption, Icon icon, int buttons)
{
    SeamState& s = seam();
    // Recorded before any answer is sought, because the answerer below is passed this last entry.
    s.shown.append(Shown{text, caption, icon, buttons});
    if (!s.messageAnswers.empty()) {
        const int a = s.messageAnswers.front();
        s.messageAnswers.pop_front();
        return a;
    }
    if (s.answerer)
        return s.answerer(s.shown.constLast());
    if (s.automatic)
        return firstButton(buttons);
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, owner);
    // Qt names the standard buttons in the program's language (its own
    // translation, platform::installTranslations): 确定, 是(Y), 否(N), 取消,
    // as the texts that refer to them name them.
    if (buttons & Ok) box.addButton(QMessageBox::Ok);
    if (buttons & Yes) box.addButton(QMessageBox::Yes);
    if (buttons & No) box.addButton(QMessageBox::No);
    if (buttons & Cancel) box.addButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Cancel: return Cancel;
    default: break;
    }
    // Reached when the box ends without one of the four buttons. The most cautious button on offer
    // is reported: Yes | No gives No, Ok alone gives Ok.
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

QString openFileName(QWidget* owner, const QString& title, const QString& filter)
{
    SeamState& s = seam();
    if (!s.fileNames.empty()) {
        const QString f = s.fileNames.front();
        s.fileNames.pop_front();
        return f;
    }
    if (s.automatic)
        return {};
    // The filter is given in the "name|pattern|name|pattern" form.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList qtFilters;
    // Each pair becomes one Qt filter: "Pictures|*.jpg;*.bmp" turns into "Pictures (*.jpg *.bmp)".
    // The i + 1 test leaves out a trailing name without a pattern.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return QFileDialog::getOpenFileName(owner, title, QString(), qtFilters.join(QStringLiteral(";;")));
}

bool chooseFont(QWidget* owner, FontChoice& choice)
{
    SeamState& s = seam();
    s.lastOffered = choice;
    if (!s.fonts.empty()) {
        const std::optional<FontChoice> f = s.fonts.front();
        s.fonts.pop_front();
        if (!f)
            return false;
        choice = *f;
        return true;
    }
    if (s.automatic)
        return false;
    QFont initial(choice.family);
    // Qt refuses a point size of zero or less, so then the font keeps its default size.
    if (choice.pointSize > 0)
        initial.setPointSizeF(choice.pointSize);
    initial.setBold(choice.bold);
    initial.setItalic(choice.italic);
    initial.setUnderline(choice.underline);
    initial.setStrikeOut(choice.strikeOut);
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, owner);
    if (!ok)
        return false;
    // Qt's font dialog offers no colour, so a second dialog asks for it. Cancelling that one
    // yields an invalid colour: the old colour stays and the new font is still accepted.
    const QColor c = QColorDialog::getColor(choice.color, owner);
    FontChoice out;
    out.family = f.family();
    // pointSizeF is -1 for a font sized in pixels; the offered size is kept in that case.
    out.pointSize = f.pointSizeF() > 0 ? f.pointSizeF() : choice.pointSize;
    out.color = c.isValid() ? c : choice.color;
    out.bold = f.bold();
    out.italic = f.italic();
    out.underline = f.underline();
    out.strikeOut = f.strikeOut();
    choice = out;
    return true;
}

void setAutomaticAnswers(bool on) { seam().automatic = on; }
void queueMessageAnswer(int button) { seam().messageAnswers.push_back(button); }
void setMessageAnswerer(const std::function<int(const Shown&)>& answer) { seam().answerer = answer; }
void queueFileName(const QString& path) { seam().fileNames.push_back(path); }
void queueFont(const std::optional<FontChoice>& f) { seam().fonts.push_back(f); }

QList<Shown> takeShownMessages()
{
    QList<Shown> out;
    // The swap hands the records over and leaves the list empty, so each message is returned once.
    out.swap(seam().shown);
    return out;
}

std::optional<FontChoice> lastFontOffered() { return seam().lastOffered; }

void exitProcess(int code)
{
    // With a hook set this function returns, so the caller's following code does run.
    if (seam().exitHook) {
        seam().exitHook(code);
        return;
    }
    // _exit runs neither exit handlers nor static destructors and does not flush stdio, so
    // buffered output is written out here.
    std::fflush(nullptr);
    ::_exit(code);
}

void setExitHook(std::function<void(int)> hook) { seam().exitHook = std::move(hook); }

} // namespace platform::dialogs
