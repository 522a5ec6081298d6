#pragma once

// Hands blocks of output to a sink on a thread of its own, one block at a
// time, so that the run goes on making lines while the system takes the
// last block (the copy into the file and the start of its way to the disk).

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quildor {

class BackgroundWriter {
public:
    using Sink = std::function<void(const char* data, std::size_t size)>;

    // `sink` must outlive the writer; it is called on the writer's thread.
    explicit BackgroundWriter(const Sink& sink);
    // Waits for the block under way; a failure it met is dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands on the `size` bytes at `data`, which stay untouched until Wait
    // returns. The block handed on before must have been waited for.
    void Start(const char* data, std::size_t size);
    // Returns when the block handed on last is in the sink, or at once if
    // there is none; what the sink threw for it is thrown here.
    void Wait();

private:
    void Run();

    const Sink& m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // started with the first block
};

}  // namespace quildor
