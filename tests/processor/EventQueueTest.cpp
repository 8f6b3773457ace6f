/*
 * Exercises PerformEventQueue, a bounded queue filled by push and emptied by drain, which hands
 * each event to a callback in push order. The tests cover its capacity of 255, ordering across
 * wrap-around, and a producer thread pushing while the test thread drains.
 */
#include <gtest/gtest.h>

#include "processor/PerformEventQueue.h"

#include <thread>
#include <vector>

using vantrel::PerformEvent;
using vantrel::PerformEventQueue;
using vantrel::PerformEventType;

TEST (PerformEventQueue, Holds255AndDropsTheNext)
{
    PerformEventQueue queue;
    for (int i = 0; i < 255; ++i)
        EXPECT_TRUE (queue.push ({ PerformEventType::heldNoteOn, i % 128, static_cast<float> (i) }));
    // The 256th push fails, and the rejected event never reaches the drain.
    EXPECT_FALSE (queue.push ({ PerformEventType::heldNoteOn, 1, 999.0f }));

    std::vector<float> seen;
    queue.drain ([&] (const PerformEvent& e) { seen.push_back (e.value); });
    ASSERT_EQ (seen.size(), 255u);
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ (seen[static_cast<size_t> (i)], static_cast<float> (i));
    EXPECT_TRUE (queue.isEmpty());
}

TEST (PerformEventQueue, KeepsOrderAcrossWrapAround)
{
    PerformEventQueue queue;
    int next = 0, expected = 0;
    // Ten rounds of 100 events put 1000 through a 255-slot queue, so the indices wrap several
    // times.
    for (int round = 0; round < 10; ++round)
    {
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (queue.push ({ PerformEventType::modWheel, 0, static_cast<float> (next++) }));
        queue.drain ([&] (const PerformEvent& e) { EXPECT_EQ (e.value, static_cast<float> (expected++)); });
    }
    EXPECT_EQ (expected, 1000);
}

TEST (PerformEventQueue, ProducerAndConsumerThreads)
{
    PerformEventQueue queue;
    constexpr int total = 200000;
    std::atomic<bool> producerDone { false };
    int pushed = 0;

    std::thread producer ([&] {
        for (int i = 0; i < total;)
        {
            // On a full queue the producer yields and retries the same i, so each value is pushed
            // exactly once.
            if (queue.push ({ PerformEventType::pressure, i % 128, static_cast<float> (i) }))
                ++i;
            else
                std::this_thread::yield();
        }
        pushed = total;
        producerDone = true;
    });

    int received = 0;
    bool inOrder = true;
    // Once producerDone reads true, every push has happened, so draining until empty also collects
    // the final events.
    while (! producerDone.load() || ! queue.isEmpty())
        queue.drain ([&] (const PerformEvent& e) {
            inOrder = inOrder && e.value == static_cast<float> (received) && e.note == received % 128;
            ++received;
        });

    producer.join();
    EXPECT_EQ (pushed, total);
    EXPECT_EQ (received, total);
    EXPECT_TRUE (inOrder);
}
