#pragma once
#include "core/platform/Result.h"
#include "core/session/FontFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

// Boot fonts built ahead of the save, so the preview can draw the menu with
// the glyphs the save will pack, and the save can take the finished font
// instead of building it again.
//
// A font is kept in a folder under a name made from everything the build
// takes: the font file and face, the size, bold, and the menu's titles (whose
// characters join the fixed character list). Two requests with the same name
// give the same bytes.

struct PreviewFontRequest {
    QString face;      // MenuFont
    double size = 0;   // MenuFontSize, points
    bool bold = false; // MenuFontBold
    QString titles;    // MenuTitles
    bool operator==(const PreviewFontRequest&) const = default;
};

// The name a font for these inputs is kept under ("<hex>.fnt").
QString previewFontName(const FoundFontFile& font, double size, bool bold, const QString& titles);

// The finished font for the request in folder, or empty when there is none
// yet (or no installed font carries the face).
QString findPreviewFont(const QString& folder, const PreviewFontRequest& request);
QString findPreviewFont(const QString& folder, const FoundFontFile& font, const PreviewFontRequest& request);

// Builds the font for the request into folder exactly as the save does
// (buildMenuBootFont: same face, size, character list and titles). Blocks;
// safe on a worker thread. The result is the font's path, or the reason it
// failed.
platform::Result<QString> buildPreviewFont(const QString& folder, const PreviewFontRequest& request);

// The characters the font at fontPath (built by buildPreviewFont) gave up
// to keep the titles' characters within the boot loader's reach
// (BuiltBootFont::leftOut); empty when none or not known.
QList<char32_t> previewFontLeftOut(const QString& fontPath);

// Builds preview fonts one at a time on a worker thread. The newest request
// wins: one that arrives while a build runs waits for it, replacing any
// request that was still waiting (which is so cancelled); a finished build
// is kept in the folder either way, and `ready` is sent only for the newest
// request.
class PreviewFontBuilder final : public QObject {
    Q_OBJECT
public:
    explicit PreviewFontBuilder(QObject* parent = nullptr);
    ~PreviewFontBuilder() override;

    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // The font's path when it is built already; otherwise starts or queues
    // its build and returns empty. An empty face asks for nothing.
    QString request(const PreviewFontRequest& r);
    // True while a build runs or waits.
    bool busy() const;
    // Waits until no build runs (used when the window closes).
    void waitForIdle();

signals:
    // The font of the newest request is built (path) or failed (empty path,
    // error says why).
    void finished(const QString& path, const QString& error);

private:
    void start(const PreviewFontRequest& r);
    void onFinished();

    QString m_folder;
    QFutureWatcher<QPair<QString, QString>> m_watcher;
    PreviewFontRequest m_running;
    PreviewFontRequest m_newest;
    bool m_hasPending = false;
    PreviewFontRequest m_pending;
};
