// CRecordFilePresence: which indexed recordings are on disk, known without a look at the disk
// for every row of every search. A file is looked at when a search first meets it (or when
// the index writes its row); after that a search trusts what is known and a thread of its own
// looks at the listed files again in the background, so a file removed behind the index's back
// drops out of the searches that follow. Opening a file for playback remains the final check.
//
// A search never waits for that thread: the checker runs at the lowest priority and may be held
// off the processor at any moment, also while it holds its queue, so a search only tries to hand
// its files over and, when the queue is busy, leaves them for the next search. What the checker
// found gone is taken over by the search that next gets the queue.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CRecordFilePresence
{
public:
    // Files remembered at most; beyond it the knowledge starts again from nothing.
    static constexpr int kMaxKnown = 200000;

    // `look` says whether a file is there (the disk when empty); the background checker calls
    // it with its queue held.
    explicit CRecordFilePresence(std::function<bool(const QString&)> look = {});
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
    // Blocks until every file listed so far is looked at again and what was found gone is
    // forgotten (for an orderly shut-down and tests).
    void waitForChecks();

private:
    void rememberLocked(const QString& path);
    // With m_mutex and m_queueMutex held: takes what the checker found gone and hands over
    // the files waiting for it.
    void exchangeLocked();
    void checkLoop();

    const std::function<bool(const QString&)> m_look;

    // The searches' side; the checker never takes it.
    std::mutex m_mutex;
    QSet<QString> m_known;   // files seen on disk
    QSet<QString> m_waiting; // listed, not yet handed to the checker

    // The checker's queue.
    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QSet<QString> m_queued; // waiting for the background check
    QStringList m_gone;     // found gone, not yet forgotten
    bool m_checking = false;
    bool m_stop = false;
    std::thread m_checker;
};
