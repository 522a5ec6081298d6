/*
 * Passes blocks, by pointer and size without copying, to the sink on one thread that lives from
 * the first Start to the destructor. m_busy carries the handshake under the mutex: Start sets it,
 * Run clears it after the sink returns or throws, and Wait sleeps until it is clear.
 */
#include "background_writer.h"

#include <system_error>
#include <utility>

namespace quildor {

BackgroundWriter::BackgroundWriter(const Sink& sink) : m_sink(sink) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void BackgroundWriter::Start(const char* data, std::size_t size) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data = data;
        m_size = size;
        m_busy = true;
    }
    if (m_thread.joinable()) {
        m_changed.notify_all();
        return;
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the block is written here and now.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Nothing will run to clear the mark, so it is cleared here; otherwise Wait would
            // block forever. A throw from the sink then reaches Start's caller directly.
            m_busy = false;
        }
        m_sink(data, size);
    }
}

void BackgroundWriter::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    // The exchange empties m_failure, so one failure is thrown only once.
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void BackgroundWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // A block handed on is written before the writer stops.
        m_changed.wait(lock, [this] { return m_busy || m_stopping; });
        if (!m_busy) return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_sink(m_data, m_size);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Stored under the same lock that clears m_busy, so a woken Wait sees both.
        m_failure = failure;
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace quildor
