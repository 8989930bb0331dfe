// CRecordFilePresence: which indexed recordings are on disk, known without a look at the disk
// for every row of every search. A file is looked at when a search first meets it (or when
// the index writes its row); after that a search trusts what is known and a thread of its own
// looks at the listed files again in the background, so a file removed behind the index's back
// drops out of the searches that follow. Opening a file for playback remains the final check.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CRecordFilePresence
{
public:
    // Files remembered at most; beyond it the knowledge starts again from nothing.
    static constexpr int kMaxKnown = 200000;

    CRecordFilePresence();
    ~CRecordFilePresence();
    CRecordFilePresence(const CRecordFilePresence&) = delete;
    CRecordFilePresence& operator=(const CRecordFilePresence&) = delete;

    // For each path, whether its file is there: known files without a look at the disk,
    // unknown ones looked at now. The known ones are queued for the background check.
    std::vector<bool> present(const QStringList& paths);
    // The file was just seen on disk.
    void notePresent(const QString& path);
    // The file's row is gone, or the file is: the next search looks again.
    void forget(const QString& path);
    // Blocks until every queued background check is done (for an orderly shut-down and tests).
    void waitForChecks();

private:
    void rememberLocked(const QString& path);
    void checkLoop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QSet<QString> m_known;  // files seen on disk
    QSet<QString> m_queued;          // waiting for the background check
    bool m_checking = false;
    bool m_stop = false;
    std::thread m_checker;
};
