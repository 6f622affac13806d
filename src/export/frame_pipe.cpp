/*
 * Moves frames through a ring of slots, each going from Free to Filled, Drawing, Drawn and back to
 * Free. The running counts pick the slot by remainder, so drawers may finish out of order while
 * the writer still takes the slots in turn. One mutex guards states, counts and flags; copying,
 * drawing and writing run unlocked, on a slot whose state keeps the other threads off it. start
 * must come before put, which divides by the number of slots.
 */
#include "export/frame_pipe.h"

#include <algorithm>

#include "platform/threads.h"

namespace zarno::exports {

namespace {
constexpr size_t PicturePixels = 320 * 200;
}

void FramePipe::start(int drawers, size_t frameBytes, Draw draw, Write write) {
    // Threads of an earlier run hold references into slots_, so they are joined before it is
    // replaced.
    drop();
    draw_ = std::move(draw);
    write_ = std::move(write);
    // Two slots more than drawers: one being filled and one being written while each draws.
    slots_.assign(size_t(std::max(drawers, 1)) + 2, Slot{});
    for (Slot& slot : slots_) {
        slot.picture.assign(PicturePixels, 0);
        slot.frame.assign(frameBytes, 0);
    }
    put_ = taken_ = written_ = 0;
    ending_ = dropping_ = failed_ = false;
    for (int i = 0; i < std::max(drawers, 1); ++i) threads_.emplace_back([this] { drawFrames(); });
    threads_.emplace_back([this] { writeFrames(); });
}

void FramePipe::put(const uint32_t* picture) {
    std::unique_lock lock(mutex_);
    // For one calling thread: put_ moves on only after the copy, so a second caller could fill the
    // same slot. With 2 drawers there are 4 slots, and put_ = 5 picks slot 1.
    Slot& slot = slots_[put_ % slots_.size()];
    freed_.wait(lock, [&] { return slot.state == State::Free || dropping_; });
    if (dropping_) return;
    lock.unlock();
    std::copy_n(picture, PicturePixels, slot.picture.data());
    lock.lock();
    slot.state = State::Filled;
    ++put_;
    filled_.notify_one();
}

bool FramePipe::failed() {
    std::lock_guard lock(mutex_);
    return failed_;
}

void FramePipe::drawFrames() {
    platform::nameThisThread("zarno2-draw");
    thread_local view::PicturePipeline pipeline;
    std::unique_lock lock(mutex_);
    for (;;) {
        filled_.wait(lock, [&] { return taken_ < put_ || ending_ || dropping_; });
        // Ending alone stops no drawer while filled slots remain; dropping does.
        if (dropping_ || taken_ == put_) return;
        Slot& slot = slots_[taken_++ % slots_.size()];
        slot.state = State::Drawing;
        lock.unlock();
        draw_(slot.picture.data(), slot.frame.data(), pipeline);
        lock.lock();
        slot.state = State::Drawn;
        drawn_.notify_all();
    }
}

void FramePipe::writeFrames() {
    platform::nameThisThread("zarno2-write");
    std::unique_lock lock(mutex_);
    for (;;) {
        Slot& slot = slots_[written_ % slots_.size()];
        drawn_.wait(lock, [&] { return slot.state == State::Drawn || (ending_ && written_ == put_) || dropping_; });
        if (dropping_ || slot.state != State::Drawn) return;
        // After a failed write the slots are still emptied and freed, or put would wait forever on
        // a full ring.
        const bool write = !failed_;
        lock.unlock();
        const bool ok = !write || write_(slot.frame.data(), slot.frame.size());
        lock.lock();
        failed_ = failed_ || !ok;
        slot.state = State::Free;
        ++written_;
        freed_.notify_all();
    }
}

void FramePipe::end(bool dropping) {
    {
        std::lock_guard lock(mutex_);
        (dropping ? dropping_ : ending_) = true;
    }
    filled_.notify_all();
    drawn_.notify_all();
    freed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void FramePipe::finish() { end(false); }

void FramePipe::drop() {
    // After finish no threads are left, so the destructor's call does nothing.
    if (!threads_.empty()) end(true);
}

}  // namespace zarno::exports
