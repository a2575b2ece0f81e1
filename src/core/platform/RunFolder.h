#pragma once

#include <QString>

// The work sub-folder of one run of the program (the application or one pavlex-cli
// command): "<work folder>/run-<pid>-<random>". Two processes encoding at the same time
// (two CLIs, or the application and a CLI) never write the same encoded file.
//
// The folder holds a marker file, "run.lock", with the owner's process id, locked with
// flock() for as long as the owner lives: the kernel drops the lock when the process ends,
// however it ends, so a folder whose marker can be locked belongs to nobody. Claiming a
// folder first removes every such stale run folder with what it holds (the partial output
// of a run that was killed), unless a journal still claims it: a folder holding a
// "kept-for" file that names an existing file stays, with the encoded copies a resume of
// that run reuses.
class RunFolder final
{
public:
    static constexpr const char *kMarkerName = "run.lock";
    static constexpr const char *kKeepName = "kept-for";

    // Claims a new run folder under workFolder, after removing the stale ones. path() is
    // empty when the folder could not be made.
    explicit RunFolder(const QString &workFolder);
    // Lets go of the lock; the folder stays until a later claim finds it stale.
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    QString path() const { return m_path; }

    // Removes the folder now when it holds nothing but its marker (a run that left no file
    // behind), and lets go of it; otherwise it stays for a later claim to clean.
    void releaseIfEmpty();

    // Removes the run folders under workFolder whose owner is gone; returns how many.
    static int removeStaleRunFolders(const QString &workFolder);

    // Whether the folder's owner still runs (its marker is locked). False for a folder
    // that is gone.
    static bool isInUse(const QString &folder);
    // Keeps the folder past its owner's end for as long as `claimant` exists (a run's
    // journal), or lets go of that claim.
    static bool keepFor(const QString &folder, const QString &claimant);
    static void releaseKeep(const QString &folder);

    // The run folder of this process under Paths::workFolder(), claimed on first use and
    // kept until the process ends; when the application object goes, it is removed if
    // nothing is left in it.
    static QString forThisProcess();
    // Removes this process's run folder now if nothing is left in it (its runs have ended
    // and cleaned up), for a program that ends before its application object goes (a
    // command stopped by a signal ends by that signal). Nothing when none was claimed.
    static void releaseThisProcessIfEmpty();

private:
    QString m_path;
    int m_lockDescriptor = -1;
};
