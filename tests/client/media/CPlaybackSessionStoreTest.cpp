// The session store hands out copies: a job read out and then replaced or removed on another
// thread stays whole in the reader's hands, and changes go through the store.

#include "media/CPlaybackSessionStore.h"

#include <gtest/gtest.h>

#include <thread>

// Runs the process-wide store through one file session on a single thread, then with a writer
// thread racing this one, and last through a time session. Both sessions are removed again, since
// the singleton outlives the test.
TEST(PlaybackSessionStore, ReadersHoldCopiesWhileWritersReplaceJobs)
{
    CPlaybackSessionStore* store = CPlaybackSessionStore::GetInstance();
    PlaybackFileJob job;
    job.session = 900001;
    job.files.append(RecordFileItem{});
    store->SetFileSession(job.session, job);

    const auto copy = store->GetFileSession(job.session);
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(store->UpdateFileSession(job.session, [](PlaybackFileJob& stored) { stored.fileIndex = 4; }));
    EXPECT_EQ(copy->fileIndex, 0) << "the copy does not follow the store";
    EXPECT_EQ(store->GetFileSession(job.session)->fileIndex, 4);

    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            PlaybackFileJob other = job;
            // The size cycles through 1 to 5 (i = 4 gives 5, i = 5 gives 1) and is never 0, so the
            // reader can take an empty list as a broken copy.
            other.files = QList<RecordFileItem>(i % 5 + 1);
            store->SetFileSession(job.session, other);
        }
        store->RemoveFileSession(job.session);
    });
    for (int i = 0; i < 2000; ++i) {
        // One call both tests and reads: the writer may already have removed the session, and a
        // second lookup could come back empty.
        if (const auto read = store->GetFileSession(job.session)) {
            EXPECT_GE(read->files.size(), 1);
        }
    }
    // The removal is the writer's last step, so the session is certain to be gone only after the
    // join.
    writer.join();
    EXPECT_FALSE(store->GetFileSession(job.session).has_value());
    // Updating an absent session must report false.
    EXPECT_FALSE(store->UpdateFileSession(job.session, [](PlaybackFileJob&) {}));

    PlaybackTimeJob span;
    span.beginTime = 10;
    store->SetTimeSession(900002, span);
    EXPECT_EQ(store->GetTimeSession(900002)->beginTime, 10);
    store->RemoveTimeSession(900002);
    EXPECT_FALSE(store->GetTimeSession(900002).has_value());
}
