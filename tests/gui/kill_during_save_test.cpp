// Saves killed with SIGKILL at many moments. A driver (the "save-driver"
// entry of the test helper program) starts the main window on a prepared kit,
// changes the menu font size (so the save rebuilds the boot font) and clicks
// the save button. The parent kills it at moments
// spread over the save, then checks that every file the save replaces is
// either the file from before the save or the file a completed save makes,
// that every archive lists with GNU cpio, and that the next start of the
// editor works.
#include "core/pictures/Pictures.h"
#include "tests/support/archives.h"
#include "tests/support/kit.h"
#include "tests/support/reliability.h"
#include "core/formats/CpioArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Read by the "save-driver" entry of kestovan-test-child.
const char kDriverMode[] = "KESTOVAN_SAVE_DRIVER";
const char kDriverPoints[] = "KESTOVAN_SAVE_POINTS";
// The menu font size the saves choose (the sample kit has 12).
const int kSavedPoints = 13;

// ---- the parent ----

// A kit in a folder of its own: data, settings and temporary folders.
struct KitPlace {
    QString root;
    QString data() const { return root + QStringLiteral("/data/Kestovan/"); }
    QStringList env() const
    {
        return {QStringLiteral("XDG_DATA_HOME=") + root + QStringLiteral("/data"),
                QStringLiteral("XDG_CONFIG_HOME=") + root + QStringLiteral("/config"),
                QStringLiteral("TMPDIR=") + root + QStringLiteral("/tmp"),
                QStringLiteral("QT_QPA_PLATFORM=offscreen"), QStringLiteral("QT_LOGGING_RULES=*.debug=false")};
    }
};

// A fresh copy of the sample kit at root.
KitPlace sampleKit(const QString& root)
{
    EXPECT_TRUE(copyTree(sampleKitTemplate(), root + QStringLiteral("/data/Kestovan")));
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    return {root};
}

// A copy of a whole kit place (data, settings, temporary folder).
KitPlace copyKit(const KitPlace& from, const QString& to)
{
    EXPECT_TRUE(copyTree(from.root, to));
    QDir().mkpath(to + QStringLiteral("/tmp"));
    return {to};
}

QStringList driverArgs()
{
    return {QStringLiteral("save-driver")};
}

QStringList envWith(const KitPlace& kit, const char* mode)
{
    QStringList env = kit.env();
    env << QString::fromLatin1(kDriverMode) + QLatin1Char('=') + QString::fromLatin1(mode)
        << QStringLiteral("%1=%2").arg(QString::fromLatin1(kDriverPoints)).arg(kSavedPoints);
    return env;
}

double nowMs()
{
    struct timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void sleepUntil(double targetMs)
{
    const double left = targetMs - nowMs();
    if (left <= 0)
        return;
    struct timespec d {};
    d.tv_sec = time_t(left / 1000);
    d.tv_nsec = long((left - double(d.tv_sec) * 1000) * 1e6);
    ::nanosleep(&d, nullptr);
}

// Files the save replaces, relative to the data folder; the files in Custom
// are added from what the folders hold.
const QStringList kTracked{QStringLiteral("MENU.LST"),         QStringLiteral("MYSET"),
                           QStringLiteral("msg.ok"),           QStringLiteral("DeskTop.jpg"),
                           QStringLiteral("Modify/gfxboot.cfg"), QStringLiteral("Modify/back.jpg"),
                           QStringLiteral("Modify/16x16.fnt")};
const QStringList kArchives{QStringLiteral("msg.ok"), QStringLiteral("Custom/MESSAGE")};

// ".name.kestovan-tmp-XXXXXX": the finished temporary file of a
// replacement, named for the rename over its target. A kill between that
// naming and the rename leaves it beside the whole old file; the next
// replacement of the same file removes it.
bool isReplacementLeftover(const QString& relPath)
{
    static const QRegularExpression re(QStringLiteral("^\\..+\\.kestovan-tmp-[A-Za-z0-9]{6}$"));
    return re.match(QFileInfo(relPath).fileName()).hasMatch();
}

QStringList customFiles(const QString& data)
{
    QStringList out;
    for (const QString& f : QDir(data + QStringLiteral("Custom")).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out << QStringLiteral("Custom/") + f;
    return out;
}

struct State {
    QMap<QString, QByteArray> files; // missing files are absent
};

State readState(const QString& data, const QStringList& names)
{
    State s;
    for (const QString& n : names) {
        const QString p = data + n;
        if (QFileInfo(p).isFile())
            s.files.insert(n, readTestFile(p));
    }
    return s;
}

class KillDuringSaveTest : public ::testing::Test {
protected:
    QTemporaryDir base;
    KitPlace templ;     // shown once: the state before the save
    KitPlace reference; // the same, saved to the end
    State before;
    State after;
    QMap<QString, QByteArray> newMembers; // the members a completed save packs
    QList<double> eventTimes;             // file events of the reference save, ms after its start
    double saveMs = 0;

    QString runDriver(const KitPlace& kit, const char* mode, int* exitCode = nullptr)
    {
        ChildProcess child;
        EXPECT_TRUE(child.start(QStringLiteral(KESTOVAN_TEST_CHILD_EXE), driverArgs(), envWith(kit, mode)));
        const int code = child.wait(300000);
        if (exitCode)
            *exitCode = code;
        return QString::fromUtf8(child.output());
    }

    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        templ = sampleKit(base.filePath(QStringLiteral("template")));
        int code = -1;
        const QString shown = runDriver(templ, "show", &code);
        ASSERT_EQ(code, 0) << qPrintable(shown);
        ASSERT_TRUE(shown.contains(QStringLiteral("\nSHOWN"))) << qPrintable(shown);
        ASSERT_FALSE(shown.contains(QStringLiteral("MESSAGE error"))) << qPrintable(shown);

        reference = copyKit(templ, base.filePath(QStringLiteral("reference")));
        recordReferenceSave();

        const QStringList names = kTracked + customFiles(templ.data()) + customFiles(reference.data());
        before = readState(templ.data(), names);
        after = readState(reference.data(), names);
        // The save must change these, or the test would tell nothing.
        for (const char* n : {"MENU.LST", "msg.ok", "Modify/gfxboot.cfg", "Modify/16x16.fnt", "Modify/back.jpg",
                              "Custom/MESSAGE", "Custom/MENU.LST", "Custom/MYSET", "Custom/Desk.jpg"}) {
            const QString name = QString::fromLatin1(n);
            ASSERT_NE(before.files.value(name, "<absent>"), after.files.value(name, "<absent>"))
                << n << " is not changed by the save";
        }
        for (const QString& n : names)
            std::printf("  %-20s %s\n", qPrintable(n),
                        before.files.value(n, "<absent>") == after.files.value(n, "<absent>") ? "unchanged"
                                                                                            : "replaced");
        const QString err = cpioMembers(reference.data() + QStringLiteral("msg.ok"),
                                         base.filePath(QStringLiteral("scratch")), &newMembers);
        ASSERT_TRUE(err.isEmpty()) << qPrintable(err);
        ASSERT_FALSE(newMembers.isEmpty());
    }

    // The completed save, with the moments at which it touched files.
    void recordReferenceSave()
    {
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (const QString& dir : {reference.data(), reference.data() + QStringLiteral("Modify")})
            inotify_add_watch(fd, QFile::encodeName(dir).constData(),
                              IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE);
        ChildProcess child;
        ASSERT_TRUE(child.start(QStringLiteral(KESTOVAN_TEST_CHILD_EXE), driverArgs(), envWith(reference, "save")));
        ASSERT_TRUE(child.waitForLine("SAVE-START", 120000)) << child.output().constData();
        const double start = nowMs();
        // Drain the events until the driver says the save ended.
        char buf[8192];
        while (!child.output().contains("\nSAVED")) {
            child.readFor(1);
            while (::read(fd, buf, sizeof buf) > 0)
                eventTimes << nowMs() - start;
            if (nowMs() - start > 300000)
                break;
        }
        saveMs = nowMs() - start;
        ::close(fd);
        EXPECT_EQ(child.wait(60000), 0) << child.output().constData();
        const QString out = QString::fromUtf8(child.output());
        ASSERT_TRUE(out.contains(QStringLiteral("\nSAVED"))) << qPrintable(out);
        ASSERT_FALSE(out.contains(QStringLiteral("MESSAGE error"))) << qPrintable(out);
        ASSERT_TRUE(out.contains(QStringLiteral("保存操作完成"))) << qPrintable(out);
    }

    // Kill moments: evenly over the save, and close to each moment the
    // reference save touched a file (those are where a torn file would
    // show).
    QList<double> killMoments() const
    {
        std::set<long> micro;
        const int even = 28;
        for (int i = 0; i < even; ++i)
            micro.insert(long(saveMs * 850 * i / even));
        QList<double> events = eventTimes;
        std::sort(events.begin(), events.end());
        double last = -10;
        for (double e : events) {
            if (e - last < 0.5)
                continue;
            last = e;
            micro.insert(long(e * 1000) - 300);
            micro.insert(long(e * 1000) + 300);
        }
        QList<double> out;
        for (long m : micro)
            out << qMax(0.0, double(m) / 1000);
        // At most 48 moments, keeping the spread.
        const int most = 48;
        if (out.size() > most) {
            QList<double> thinner;
            for (int i = 0; i < most; ++i)
                thinner << out[qsizetype(double(i) * double(out.size() - 1) / (most - 1) + 0.5)];
            out = thinner;
        }
        return out;
    }

    // Every tracked file is the old or the new whole file; archives list with
    // cpio and hold the new members when they are not the old file.
    // After a completed later save (workingCopyCounts) the files are that
    // save's: the archives must hold the working copy as it is then and the
    // background must be a picture. (That save starts from what the killed
    // one left: a gfxboot.cfg that already names the new font size makes it
    // keep the old boot font, and a titled background of another size than
    // the factory one is drawn on again.)
    void checkFiles(const KitPlace& kit, const QString& when, bool workingCopyCounts = false)
    {
        SCOPED_TRACE(qPrintable(when));
        const QString data = kit.data();
        if (workingCopyCounts) {
            const platform::Result<QImage> back = loadPicture(data + QStringLiteral("Modify/back.jpg"));
            EXPECT_TRUE(back) << qPrintable(back.error());
        }
        QStringList names = kTracked + customFiles(data);
        for (const QString& n : before.files.keys() + after.files.keys()) {
            if (!names.contains(n))
                names << n;
        }
        for (const QString& n : names) {
            SCOPED_TRACE(qPrintable(n));
            const bool exists = QFileInfo(data + n).isFile();
            const QByteArray now = exists ? readTestFile(data + n) : QByteArray("<absent>");
            const QByteArray old = before.files.value(n, "<absent>");
            const QByteArray fresh = after.files.value(n, "<absent>");
            if (!before.files.contains(n) && !after.files.contains(n) && isReplacementLeftover(n)) {
                EXPECT_FALSE(workingCopyCounts) << "a completed save left the temporary file of a replacement";
                continue;
            }
            if (!before.files.contains(n) && !after.files.contains(n)) {
                ADD_FAILURE() << "a file that neither the old nor the new state has: " << qPrintable(n);
                continue;
            }
            if (now == old || now == fresh || (workingCopyCounts && !kArchives.contains(n) && exists))
                continue;
            if (kArchives.contains(n) && exists) {
                // A new archive: its bytes hold times, so it is compared by
                // what it unpacks to.
                QMap<QString, QByteArray> members;
                const QString err = cpioMembers(data + n, base.filePath(QStringLiteral("scratch")), &members);
                EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
                EXPECT_EQ(members.keys(), newMembers.keys());
                if (members == newMembers)
                    continue;
                if (workingCopyCounts) {
                    QMap<QString, QByteArray> working;
                    for (const QString& m : members.keys())
                        working.insert(m, readTestFile(data + QStringLiteral("Modify/") + m));
                    if (members == working) {
                        std::printf("  %s: %s holds the working copy, not the reference save\n", qPrintable(when),
                                    qPrintable(n));
                        continue;
                    }
                }
                ADD_FAILURE() << "the archive is neither the old nor a complete new one";
                continue;
            }
            ADD_FAILURE() << "neither the old nor the new file (" << now.size() << " bytes; old " << old.size()
                          << ", new " << fresh.size() << ")";
        }
        for (const QString& a : kArchives + QStringList{QStringLiteral("MSG")}) {
            if (!QFileInfo(data + a).isFile())
                continue;
            QByteArray listing;
            EXPECT_EQ(toolSucceeds(QStringLiteral("cpio"), {QStringLiteral("-t"), QStringLiteral("-F"), data + a}, data,
                              &listing),
                      0)
                << qPrintable(a) << " does not list with cpio";
        }
    }
};

TEST_F(KillDuringSaveTest, EveryFileIsOldOrNewAfterAKillAndTheEditorStartsAgain)
{
    QList<double> moments = killMoments();
    std::printf("reference save: %.0f ms, %lld file events, %lld kill moments planned\n", saveMs,
                qlonglong(eventTimes.size()), qlonglong(moments.size()));
    ASSERT_GE(moments.size(), 30);
    // A save may run faster than the reference one, so a planned moment can
    // come after its end; more moments in the first part of the save are
    // added until at least 30 kills landed inside a save.
    const int wanted = 30;
    const int extraMost = 40;
    const qsizetype planned = moments.size();
    int killedDuringSave = 0;
    int index = 0;
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const double at = moments[i];
        ++index;
        const QString when = QStringLiteral("killed %1 ms into the save (moment %2)").arg(at, 0, 'f', 1).arg(index);
        SCOPED_TRACE(qPrintable(when));
        const KitPlace kit = copyKit(templ, base.filePath(QStringLiteral("kill%1").arg(index)));
        ChildProcess child;
        ASSERT_TRUE(child.start(QStringLiteral(KESTOVAN_TEST_CHILD_EXE), driverArgs(), envWith(kit, "save")));
        ASSERT_TRUE(child.waitForLine("SAVE-START", 120000)) << child.output().constData();
        sleepUntil(nowMs() + at);
        child.kill();
        if (!child.output().contains("\nSAVED"))
            ++killedDuringSave;
        // Any program the editor started would outlive it (the save starts
        // none any more); such a one is ended here.
        killProcessesWorkingIn(kit.root);

        checkFiles(kit, when);

        // The next start of the editor works and shows no error; every
        // eighth time it also saves to the end.
        const bool saveAgain = index % 8 == 0;
        int code = -1;
        const QString next = runDriver(kit, saveAgain ? "save" : "show", &code);
        EXPECT_EQ(code, 0) << qPrintable(next);
        EXPECT_TRUE(next.contains(QStringLiteral("\nSHOWN"))) << qPrintable(next);
        EXPECT_FALSE(next.contains(QStringLiteral("MESSAGE error"))) << qPrintable(next);
        if (saveAgain) {
            EXPECT_TRUE(next.contains(QStringLiteral("保存操作完成"))) << qPrintable(next);
        }
        checkFiles(kit, when + QStringLiteral(", after the next start"), saveAgain);
        QDir(kit.root).removeRecursively();
        if (HasFatalFailure())
            return;

        if (i + 1 == moments.size() && killedDuringSave < wanted && moments.size() < planned + extraMost)
            moments << saveMs * (0.05 + 0.6 * double(index % 17) / 17);
    }
    std::printf("%d of %d kills landed before the save ended\n", killedDuringSave, index);
    EXPECT_GE(killedDuringSave, wanted);
}

// SIGTERM or SIGINT while a save runs: the save finishes, then the program
// ends with exit code 0 without asking anything, its temporary folder gone.
TEST_F(KillDuringSaveTest, EndSignalDuringASaveLetsItFinishThenEnds)
{
    for (const int number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(number);
        const KitPlace kit = copyKit(templ, base.filePath(QStringLiteral("signal%1").arg(number)));
        ChildProcess child;
        ASSERT_TRUE(child.start(QStringLiteral(KESTOVAN_TEST_CHILD_EXE), driverArgs(), envWith(kit, "save")));
        ASSERT_TRUE(child.waitForLine("SAVE-START", 120000)) << child.output().constData();
        // Sent at once: the driver says SAVE-START just before its click, and
        // the signal is read by the event loop, which first runs again while
        // the save works. A later moment can miss a save that runs faster
        // than the reference one on a loaded machine.
        ASSERT_EQ(::kill(pid_t(child.pid()), number), 0);
        EXPECT_EQ(child.wait(300000), 0) << child.output().constData();
        const QString out = QString::fromUtf8(child.output());
        ASSERT_FALSE(out.contains(QStringLiteral("\nSAVED"))) << "the signal came after the save: " << qPrintable(out);
        EXPECT_TRUE(out.contains(QStringLiteral("\nEXIT 0"))) << qPrintable(out);
        EXPECT_FALSE(out.contains(QStringLiteral("MESSAGE"))) << "nothing is asked or shown: " << qPrintable(out);

        // The save completed: every file is the one the reference save made.
        for (const QString& n : after.files.keys()) {
            SCOPED_TRACE(qPrintable(n));
            if (kArchives.contains(n)) {
                QMap<QString, QByteArray> members;
                EXPECT_EQ(cpioMembers(kit.data() + n, base.filePath(QStringLiteral("scratch")), &members), QString());
                EXPECT_EQ(members, newMembers);
            } else {
                EXPECT_EQ(readTestFile(kit.data() + n), after.files.value(n));
            }
        }
        // Nothing of the editor's is left in the temporary folder (Qt's own
        // runtime folder, made there for want of XDG_RUNTIME_DIR, is not).
        QStringList left =
            QDir(kit.root + QStringLiteral("/tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        left.removeIf([](const QString& e) { return e.startsWith(QStringLiteral("runtime-")); });
        EXPECT_EQ(left, QStringList());
    }
}

} // namespace
