#include "export/sink_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

namespace zarno::exports {
namespace {

// What the stages saw. The first stage works on its slot's own bytes for a while that differs
// from slot to slot, so that on several workers the slots finish it out of order.
struct Seen {
    std::vector<uint32_t> order;  // the frames in the order the second stage met them
    std::vector<uint64_t> sums;   // what the first stage left for each
    std::atomic<uint64_t> claimed = 0;
    uint64_t mostAhead = 0;  // slots claimed but not yet through the second stage, at most
    std::atomic<bool> release = true;
};

Seen* Watched = nullptr;

void sumPixels(QueuedItem& item) {
    uint64_t sum = 0;
    const int rounds = 1 + static_cast<int>(item.frame * 7919 % 13);
    for (int round = 0; round < rounds; ++round)
        for (uint8_t pixel : item.pixels) sum = sum * 31 + pixel;
    item.hash = sum;
}

void noteInOrder(QueuedItem& item) {
    while (!Watched->release) std::this_thread::yield();
    const uint64_t ahead = Watched->claimed - Watched->order.size();
    Watched->mostAhead = std::max(Watched->mostAhead, ahead);
    Watched->order.push_back(item.frame);
    Watched->sums.push_back(item.hash);
}

uint64_t expectedSum(uint32_t frame) {
    QueuedItem item;
    item.frame = frame;
    item.pixels.fill(static_cast<uint8_t>(frame));
    sumPixels(item);
    return item.hash;
}

void feed(SinkQueue& queue, Seen& seen, uint32_t count) {
    for (uint32_t frame = 0; frame < count; ++frame) {
        QueuedItem& item = queue.claim();
        ++seen.claimed;
        item.frame = frame;
        item.pixels.fill(static_cast<uint8_t>(frame));
        queue.publish();
    }
}

TEST(SinkQueue, EverySlotReachesTheSecondStageOnceAndInOrder) {
    struct Case {
        int workers;
        uint32_t items;
    };
    const uint32_t ring = SinkQueue::Slots;
    for (const Case& c :
         {Case{1, 0}, Case{1, 1}, Case{1, 3 * ring + 5}, Case{2, ring}, Case{6, ring - 1}, Case{6, 5 * ring + 3}}) {
        Seen seen;
        Watched = &seen;
        SinkQueue queue;
        queue.start(c.workers, sumPixels, noteInOrder);
        ASSERT_TRUE(queue.onWorkers());
        feed(queue, seen, c.items);
        queue.finish();
        EXPECT_FALSE(queue.running());
        ASSERT_EQ(seen.order.size(), c.items) << c.workers << " workers";
        for (uint32_t i = 0; i < c.items; ++i) {
            ASSERT_EQ(seen.order[i], i) << c.workers << " workers";
            ASSERT_EQ(seen.sums[i], expectedSum(i)) << "the second stage sees the first stage's result";
        }
        EXPECT_LE(seen.mostAhead, ring) << "the show's thread never runs more than the ring ahead";
    }
}

// While the second stage is held, the show's thread fills the ring and then waits in claim;
// dropping ends the workers at once, delivering no more than was under way.
TEST(SinkQueue, DropEndsTheWorkersWithoutDeliveringTheRest) {
    Seen seen;
    Watched = &seen;
    seen.release = false;
    SinkQueue queue;
    queue.start(3, sumPixels, noteInOrder);
    std::thread filler([&] { feed(queue, seen, SinkQueue::Slots + 1); });
    while (seen.claimed < SinkQueue::Slots) std::this_thread::yield();
    EXPECT_EQ(seen.claimed, SinkQueue::Slots) << "the ring is full; the next claim waits";
    seen.release = true;
    filler.join();
    queue.drop();
    EXPECT_FALSE(queue.running());
    EXPECT_LE(seen.order.size(), SinkQueue::Slots + 1);
    for (size_t i = 0; i < seen.order.size(); ++i) EXPECT_EQ(seen.order[i], i);

    // The queue starts again after a drop.
    Seen again;
    Watched = &again;
    queue.start(2, sumPixels, noteInOrder);
    feed(queue, again, 10);
    queue.finish();
    EXPECT_EQ(again.order.size(), 10u);
}

void sumPixelsOrRunOut(QueuedItem& item) {
    if (item.frame == 5) throw std::bad_alloc();
    sumPixels(item);
}

void noteOrRunOut(QueuedItem& item) {
    if (item.frame == 9) throw std::bad_alloc();
    noteInOrder(item);
}

// Memory that runs out in a stage on a worker costs that slot, not the program: the others go
// on in order, and the queue says so until it is started again.
TEST(SinkQueue, AStageOutOfMemoryLosesItsSlotAndIsTold) {
    Seen seen;
    Watched = &seen;
    SinkQueue queue;
    queue.start(3, sumPixelsOrRunOut, noteOrRunOut);
    EXPECT_FALSE(queue.ranOutOfMemory());
    feed(queue, seen, 40);
    queue.finish();
    EXPECT_TRUE(queue.ranOutOfMemory());
    std::vector<uint32_t> rest;
    for (uint32_t frame = 0; frame < 40; ++frame)
        if (frame != 9) rest.push_back(frame);
    EXPECT_EQ(seen.order, rest);

    Seen again;
    Watched = &again;
    queue.start(2, sumPixels, noteInOrder);
    feed(queue, again, 10);
    queue.finish();
    EXPECT_FALSE(queue.ranOutOfMemory());
}

}  // namespace
}  // namespace zarno::exports
