// The video's frames drawn on threads of their own and written in the order they came: the
// recorder puts each frame's picture in and goes on, drawers make the video's frames from the
// pictures, several at once, and one writer hands them to the encoder in turn. A bounded ring of
// slots holds them on the way.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "view/picture.h"

namespace zarno::exports {

class FramePipe {
public:
    // Makes a frame of the 320x200 picture (0x00RRGGBB), with a pipeline of the drawer's own.
    using Draw = std::function<void(const uint32_t* picture, uint8_t* frame, view::PicturePipeline& pipeline)>;
    // Writes a frame; false when the writing failed, after which no frame is written.
    using Write = std::function<bool(const uint8_t* frame, size_t bytes)>;

    FramePipe() = default;
    ~FramePipe() { drop(); }
    FramePipe(const FramePipe&) = delete;
    FramePipe& operator=(const FramePipe&) = delete;

    // frameBytes: a frame's size; the frames are aligned for 32-bit pixels.
    void start(int drawers, size_t frameBytes, Draw draw, Write write);
    // Copies the picture into the next slot, once one is free, and returns.
    void put(const uint32_t* picture);
    // True once a write has failed.
    bool failed();
    // Every frame put is written (or dropped after a failed write); then the threads end.
    void finish();
    // The threads end as soon as the writer's write returns; frames not written are dropped.
    void drop();

private:
    enum class State : uint8_t { Free, Filled, Drawing, Drawn };
    struct Slot {
        std::vector<uint32_t> picture;
        std::vector<uint8_t> frame;
        State state = State::Free;
    };

    void drawFrames();
    void writeFrames();
    void end(bool dropping);

    Draw draw_;
    Write write_;
    std::vector<Slot> slots_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable filled_, drawn_, freed_;
    uint64_t put_ = 0, taken_ = 0, written_ = 0;  // frames put, taken by a drawer, written
    bool ending_ = false, dropping_ = false, failed_ = false;
};

}  // namespace zarno::exports
