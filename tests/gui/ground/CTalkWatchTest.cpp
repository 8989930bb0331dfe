// The talk watch's looks, ended by the test: a talk is given up only after a whole look
// without sound, and only the talk that is watched.
#include "ground/CTalkWatch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// Plays scripted starts, sounds, stops and look ends into a watch and compares the devices it
// reports silent and the device it still watches. A look's end reports the watched device only if
// no sound of that device came since its start or since the look before, and the watch then drops
// it. Looks end only when the script says so, so no case waits on a clock.
TEST(TalkWatch, OnlyAWholeLookWithoutSoundEndsTheTalkWatched)
{
    struct Step {
        enum Kind { Start, Heard, Stop, LookEnded } kind;
        // Unused for LookEnded, whose rows carry 0 as filler.
        int device;
    };
    const struct Case {
        const char* name;
        std::vector<Step> steps;
        // Devices expected from the silent signal, in order; an empty list means it must not fire.
        QList<int> silent;
        // -1 stands for no talk being watched.
        int watchedAfter;
    } cases[] = {
        {"nothing heard", {{Step::Start, 4}, {Step::LookEnded, 0}}, {4}, -1},
        {"heard in the look", {{Step::Start, 4}, {Step::Heard, 4}, {Step::LookEnded, 0}}, {}, 4},
        {"heard, then a look of silence",
         {{Step::Start, 4}, {Step::Heard, 4}, {Step::LookEnded, 0}, {Step::LookEnded, 0}},
         {4},
         -1},
        {"sound of another device", {{Step::Start, 4}, {Step::Heard, 5}, {Step::LookEnded, 0}}, {4}, -1},
        {"stopped", {{Step::Start, 4}, {Step::Stop, 4}, {Step::LookEnded, 0}}, {}, -1},
        {"another device's stop", {{Step::Start, 4}, {Step::Stop, 5}, {Step::Heard, 4}, {Step::LookEnded, 0}}, {}, 4},
        {"a new talk starts a new look",
         {{Step::Start, 4}, {Step::Heard, 4}, {Step::Start, 5}, {Step::LookEnded, 0}},
         {5},
         -1},
        {"nothing started", {{Step::Heard, 4}, {Step::LookEnded, 0}}, {}, -1},
    };
    for (const Case& c : cases) {
        // A fresh watch for each case, so no talk or heard sound carries over.
        CTalkWatch watch;
        QSignalSpy silent(&watch, &CTalkWatch::silent);
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case Step::Start:
                watch.start(step.device);
                break;
            case Step::Heard:
                watch.heard(step.device);
                break;
            case Step::Stop:
                watch.stop(step.device);
                break;
            case Step::LookEnded:
                watch.lookEnded();
                break;
            }
        }
        // The whole list is compared, so a second report of the same device would fail too.
        QList<int> told;
        for (const QList<QVariant>& signal : silent)
            told << signal[0].toInt();
        EXPECT_EQ(told, c.silent) << c.name;
        EXPECT_EQ(watch.device(), c.watchedAfter) << c.name;
    }
}
