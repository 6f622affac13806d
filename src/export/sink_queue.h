// The show's frames, scene names and sound on their way to the outputs. The show's thread copies
// each into a slot of a bounded ring and goes on; workers take the slots in the order they were
// filled. A slot's first stage (a hash, a PNG) may run on several workers at once, each on a
// slot of its own; its second stage runs one slot at a time, in order, so every output sees the
// show as it was shown.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarno::exports {

struct QueuedItem {
    enum class Kind : uint8_t { Frame, Scene, Sound };
    Kind kind = Kind::Frame;
    // A frame: the 320x200 indices and the DAC as presented.
    alignas(64) std::array<uint8_t, 64000> pixels{};
    std::array<uint8_t, 768> dac{};
    uint16_t tickCount = 0;
    uint32_t frame = 0;
    int64_t micros = 0;
    // A scene's name, which the frames after it belong to.
    std::string scene;
    // A tick's share of the sound, channels interleaved.
    uint32_t rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    // What the first stage found, for the second.
    uint64_t hash = 0;
    std::string staged;  // a frame's PNG, whole under this temporary name
    std::string failure;
};

class SinkQueue {
public:
    using Stage = void (*)(QueuedItem&);
    static constexpr size_t Slots = 16;

    SinkQueue() = default;
    ~SinkQueue() { drop(); }
    SinkQueue(const SinkQueue&) = delete;
    SinkQueue& operator=(const SinkQueue&) = delete;

    // Starts `workers` threads (at least one). When no thread can be started, both stages run
    // on the show's thread, in publish.
    void start(int workers, Stage first, Stage second);
    bool running() const { return started_; }
    bool onWorkers() const { return !threads_.empty(); }

    // The slot to fill next, waited for while every slot is still on its way.
    QueuedItem& claim();
    // Hands the claimed slot to the workers.
    void publish();
    // Takes every published slot through both stages, then ends the workers.
    void finish();
    // Ends the workers at once: what they have not begun is dropped.
    void drop();
    // Whether a stage ran out of memory since the start: the slot it had is lost, and the
    // outputs it feeds are not whole.
    bool ranOutOfMemory() const { return outOfMemory_; }

private:
    void work();
    // One stage on one slot; memory that runs out is noted, not thrown, for a worker's
    // exception would end the program on the spot.
    void run(Stage stage, QueuedItem& item);
    // The next slot for this worker's first stage; false when the workers are to end.
    bool take(uint64_t& mine);
    // Runs the second stage on every slot that is next in order and ready, unless another
    // worker is doing so.
    void deliverReady();
    // Sets flag (ending_ or dropping_), wakes every worker and joins them.
    void end(std::atomic<bool>& flag);

    std::vector<QueuedItem> slots_;
    std::vector<std::thread> threads_;
    Stage first_ = nullptr;
    Stage second_ = nullptr;
    bool started_ = false;

    // Slots move without a lock; the lock is only for sleeping and waking. Each counter is on a
    // cache line of its own, so that what the workers write does not slow the show's thread.
    alignas(64) std::atomic<uint64_t> filled_ = 0;  // slots published
    uint64_t doneSeen_ = 0;                         // done_ as the show's thread last read it
    alignas(64) std::atomic<uint64_t> taken_ = 0;   // slots a worker has taken
    alignas(64) std::atomic<uint64_t> done_ = 0;    // slots through the second stage
    alignas(64) std::atomic<int> sleeping_ = 0;     // workers waiting on work_
    std::atomic<bool> fillerWaits_ = false;         // the show's thread waits on space_
    std::atomic<bool> delivering_ = false;          // a worker runs the second stage
    std::atomic<bool> ending_ = false;              // finish: no more slots come
    std::atomic<bool> dropping_ = false;            // drop: leave at once
    std::atomic<bool> outOfMemory_ = false;         // a stage ran out of memory
    std::array<std::atomic<bool>, Slots> ready_{};  // through the first stage, waiting for the second
    alignas(64) std::mutex mutex_;
    std::condition_variable work_;   // a slot to take, or the end
    std::condition_variable space_;  // a slot is free again
};

}  // namespace zarno::exports
