/*
 * Saves screenshots, normally on a background thread so that the caller does not wait for the
 * disk. takeShot and takeShownShot fill a Shot and pass it to queue, which starts the writer
 * thread when none is running. writeShots takes the shots oldest first and keeps the first failure
 * until closeShutter hands it over. Directory is read without the lock, so openShutter belongs
 * before the first shot or after closeShutter.
 */
#include "export/shutter.h"

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "export/png_writer.h"

namespace zarno::exports {

namespace {

namespace fs = std::filesystem;

struct Shot {
    std::string name;
    std::vector<uint8_t> pixels;  // indices, or three bytes a pixel when there is no palette
    std::array<uint8_t, 768> dac{};
    bool indexed = true;
    int width = 320, height = 200;
};

std::mutex Mutex;
std::condition_variable Wake;
std::deque<Shot> Queue;  // guarded by Mutex, as are the three below
bool Closing = false;
std::string Failure;
std::thread Writer;
fs::path Directory;

bool makeDirectory(std::string& error) {
    if (Directory.empty()) return true;
    std::error_code failure;
    fs::create_directories(Directory, failure);
    // A directory that already exists is no error to create_directories; is_directory then
    // confirms what stands there, and an error from either call goes into the message.
    if (!failure && fs::is_directory(Directory, failure)) return true;
    error = "cannot make the screenshot directory " + Directory.string() + ": " +
            (failure ? failure.message() : std::string("not a directory"));
    return false;
}

// The PNG writer writes each file whole: into a temporary beside it, renamed once complete.
bool writeWhole(const Shot& shot, const std::string& target, std::string& error) {
    if (!makeDirectory(error)) return false;
    return shot.indexed ? writeIndexedPng(target, shot.pixels.data(), shot.width, shot.height, shot.dac.data(), error,
                                          PixelShape::Vga)
                        : writeRgbPng(target, shot.pixels.data(), shot.width, shot.height, error);
}

// In the current directory a shot is named by its whole path, so the line says where it went.
std::string targetOf(const Shot& shot) {
    if (!Directory.empty()) return (Directory / shot.name).string();
    std::error_code failure;
    const fs::path whole = fs::absolute(shot.name, failure);
    return failure ? shot.name : whole.string();
}

// Called without the lock; gives the failure, if any.
std::string writeOne(const Shot& shot) {
    std::string error;
    try {
        const std::string target = targetOf(shot);
        if (writeWhole(shot, target, error)) std::fprintf(stderr, "zarno2: screenshot %s\n", target.c_str());
    } catch (const std::bad_alloc&) {
        error = "not enough memory to write the screenshot " + shot.name;
    }
    if (!error.empty()) std::fprintf(stderr, "zarno2: %s\n", error.c_str());
    return error;
}

void writeShots() {
    std::unique_lock lock(Mutex);
    for (;;) {
        Wake.wait(lock, [] { return Closing || !Queue.empty(); });
        // Tests the queue and not Closing: with two shots still queued at closing, both are
        // written before the thread ends.
        if (Queue.empty()) return;
        Shot shot = std::move(Queue.front());
        Queue.pop_front();
        // Writing is slow, so the lock is released meanwhile and further shots can be queued.
        lock.unlock();
        const std::string error = writeOne(shot);
        lock.lock();
        if (!error.empty() && Failure.empty()) Failure = error;
    }
}

// Without threads (a page built without them) the shot is written here and now.
void queue(Shot shot) {
    std::unique_lock lock(Mutex);
    // Holds before the first shot and again once closeShutter has joined the thread. A new thread
    // must wait for Mutex, so it first looks at the queue when this shot is in it.
    if (!Writer.joinable()) {
        try {
            Writer = std::thread(writeShots);
        } catch (const std::system_error&) {
            // Writer stays unjoinable on this path, so the next shot tries again to start a
            // thread.
            lock.unlock();
            const std::string error = writeOne(shot);
            lock.lock();
            if (!error.empty() && Failure.empty()) Failure = error;
            return;
        }
    }
    Queue.push_back(std::move(shot));
    Wake.notify_one();
}

}  // namespace

void openShutter(const std::string& directory) { Directory = directory; }

std::string shotName(uint32_t frame, bool asShown) {
    char name[48];
    // Five digits are a minimum: frame 123456 gives zarno2-123456.png. The longest name has 27
    // characters.
    std::snprintf(name, sizeof name, "zarno2-%05u%s.png", unsigned{frame}, asShown ? "-shown" : "");
    return name;
}

void takeShot(uint32_t frame, const uint8_t* pixels64000, const uint8_t* dac768) {
    Shot shot;
    shot.name = shotName(frame, false);
    shot.pixels.assign(pixels64000, pixels64000 + 64000);
    std::memcpy(shot.dac.data(), dac768, shot.dac.size());
    queue(std::move(shot));
}

// rgb must hold width * height * 3 bytes, since the PNG writer gets only a pointer and the two
// sizes.
void takeShownShot(uint32_t frame, std::vector<uint8_t> rgb, int width, int height) {
    Shot shot;
    shot.name = shotName(frame, true);
    shot.pixels = std::move(rgb);
    shot.indexed = false;
    shot.width = width;
    shot.height = height;
    queue(std::move(shot));
}

bool closeShutter(std::string& error) {
    {
        std::lock_guard lock(Mutex);
        Closing = true;
        Wake.notify_one();
    }
    // Joined outside the lock, which the writer needs to empty the queue and end.
    if (Writer.joinable()) Writer.join();
    std::lock_guard lock(Mutex);
    // Otherwise a writer started by a later shot would end as soon as its queue was empty.
    Closing = false;
    error = Failure;
    Failure.clear();
    return error.empty();
}

}  // namespace zarno::exports
