#include "early_connection.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel::engine {
namespace {

std::string serverAddress()
{
    const char* address = std::getenv("PULSE_SERVER");
    return address ? address : "";
}

// The connection begun ahead and not yet taken. One that no engine took is
// closed when the program ends, before the libraries it runs on go away.
class EarlyConnection {
public:
    ~EarlyConnection()
    {
        std::lock_guard lock(mutex_);
        settle();
        client_.reset();
    }

    void begin()
    {
        std::lock_guard lock(mutex_);
        if (starting_.joinable() || client_)
            return;
        server_ = serverAddress();
        starting_ = std::thread([this] {
            try {
                auto client = std::make_unique<PulseClient>();
                client->connectAhead();
                client->readSourcesAhead();
                started_ = std::move(client);
            } catch (const std::exception&) {
                // The engine that asks makes its own, and says what fails.
            }
        });
    }

    std::unique_ptr<PulseClient> adopt()
    {
        std::lock_guard lock(mutex_);
        settle();
        std::unique_ptr<PulseClient> client = std::move(client_);
        if (client && server_ != serverAddress())
            client.reset();  // made for another server: of no use now
        return client;
    }

private:
    // Waits until the beginning has ended; with the mutex held.
    void settle()
    {
        if (!starting_.joinable())
            return;
        starting_.join();
        client_ = std::move(started_);
    }

    std::mutex mutex_;
    std::thread starting_;
    std::unique_ptr<PulseClient> started_;  // the starting thread's until joined
    std::unique_ptr<PulseClient> client_;
    std::string server_;
};

EarlyConnection& earlyConnection()
{
    static EarlyConnection connection;
    return connection;
}

}  // namespace

void beginEarlyConnection()
{
    earlyConnection().begin();
}

std::unique_ptr<PulseClient> adoptEarlyConnection()
{
    return earlyConnection().adopt();
}

}  // namespace quorvel::engine
