#pragma once
#include <QString>
#include <QTemporaryDir>

// A private copy of the sample kit for one test: a temporary folder (its name
// holds Chinese characters and a space) used as
// XDG_DATA_HOME (the kit lies in <root>/data/Kestovan/), XDG_CONFIG_HOME and
// TMPDIR (TMP and TEMP on Windows), so the program's data folder, settings and temporary folders all
// live inside it. The kit is made once per test process with the real
// kestovan-sample-kit program and copied for each test.
class KitFolder final {
public:
    // withKit false gives the same environment with an empty data folder.
    explicit KitFolder(bool withKit = true);
    ~KitFolder();
    KitFolder(const KitFolder&) = delete;
    KitFolder& operator=(const KitFolder&) = delete;

    QString root() const;      // no trailing slash
    QString dataPath() const;  // the kit's data folder, ending with "/"
    QString tempPath() const;  // TMPDIR, no trailing slash
    QString file(const QString& name) const { return dataPath() + name; }

private:
    QTemporaryDir m_dir;
    QString m_oldData, m_oldConfig, m_oldTmp, m_oldTmpWin, m_oldTempWin;
};

// The folder holding the sample kit made for this process (made on first use).
QString sampleKitTemplate();

// Copies a folder tree; true on success.
bool copyTree(const QString& from, const QString& to);

// Runs a program with arguments (platform::runProgram, five minutes at most)
// and returns its exit code (-1 when it could not start or did not end in
// time); its standard output is returned in *out when given.
int toolSucceeds(const QString& program, const QStringList& args, const QString& workDir = QString(),
            QByteArray* out = nullptr);
