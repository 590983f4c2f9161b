#include "DispatcherLink.h"

#include <libspeechd.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// speech-dispatcher's callbacks carry no user data, only the client id. The
// table outlives every link (the library's event threads may still call in
// while the process ends).
struct DispatcherClients {
    std::mutex mutex;
    std::map<int, std::weak_ptr<DispatcherLink>> byId;
};
DispatcherClients& dispatcherClients() {
    static auto* clients = new DispatcherClients;
    return *clients;
}

void onDispatcherEvent(std::size_t msgId, std::size_t clientId, SPDNotificationType type) {
    if (type != SPD_EVENT_END && type != SPD_EVENT_CANCEL) return;
    std::shared_ptr<DispatcherLink> link;
    {
        DispatcherClients& clients = dispatcherClients();
        std::lock_guard lock(clients.mutex);
        auto it = clients.byId.find(static_cast<int>(clientId));
        if (it != clients.byId.end()) link = it->second.lock();
    }
    if (link) link->messageEnded(msgId);
}

// The client id the server gave this connection; -1 when it did not answer.
int clientIdOf(SPDConnection* c) {
    char* reply = nullptr;
    int id = -1;
    if (spd_execute_command_with_reply(c, "HISTORY GET CLIENT_ID", &reply) == 0 && reply) {
        // "245-<id>\r\n245 OK CLIENT ID SENT\r\n"
        if (std::strncmp(reply, "245-", 4) == 0) id = std::atoi(reply + 4);
    }
    std::free(reply);
    return id > 0 ? id : -1;
}

SPDConnection* openDispatcher(int volume) {
    // The client library writes to its socket without guarding against a
    // server that went away: that must not end the program (and the user's
    // unsaved text) with SIGPIPE.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
    char* error = nullptr;
    SPDConnection* c = spd_open2("punctilla", "main", nullptr, SPD_MODE_THREADED, nullptr, 0, &error);
    std::free(error);
    if (!c) return nullptr;
    spd_set_volume(c, volume);
    c->callback_end = onDispatcherEvent;
    c->callback_cancel = onDispatcherEvent;
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    spd_set_language(c, "it");
    return c;
}

}  // namespace

DispatcherLink::DispatcherLink(std::shared_ptr<SpeechHub> hub, int volume)
    : hub_(std::move(hub)), volume_(volume), started_(std::chrono::steady_clock::now()) {}

std::shared_ptr<DispatcherLink> DispatcherLink::start(std::shared_ptr<SpeechHub> hub, int volume) {
    auto link = std::make_shared<DispatcherLink>(std::move(hub), volume);
    std::thread([link] { link->run(link); }).detach();
    return link;
}

void DispatcherLink::run(std::shared_ptr<DispatcherLink> self) {
    SPDConnection* c = openDispatcher(volume_);
    const int clientId = c ? clientIdOf(c) : -1;
    if (clientId > 0) {
        std::lock_guard lock(dispatcherClients().mutex);
        dispatcherClients().byId[clientId] = self;
    }
    bool cancelFirst = false;
    {
        std::unique_lock lock(hub_->mutex);
        if (c && clientId > 0 && !abandoned_ && !closing_) {
            socket_ = c->socket;
            phase_ = Phase::Ready;
            hub_->changed.notify_all();
            for (;;) {
                hub_->changed.wait(lock, [&] { return abandoned_ || closing_ || !requests_.empty(); });
                if (abandoned_ || closing_) break;
                Request r = std::move(requests_.front());
                requests_.pop_front();
                lock.unlock();
                int answer = -1;
                switch (r.kind) {
                case Kind::Say:
                    spd_set_language(c, "it");
                    spd_set_voice_rate(c, r.rate);
                    answer = spd_say(c, SPD_TEXT, r.text.c_str());
                    if (answer <= 0) answer = -1;
                    break;
                case Kind::Cancel:
                    answer = spd_cancel(c) == 0 ? 0 : -1;
                    break;
                case Kind::Ping:
                    answer = clientIdOf(c) > 0 ? 0 : -1;
                    break;
                }
                lock.lock();
                answers_[r.serial] = answer;
                hub_->changed.notify_all();
                if (answer < 0) break;  // the server has gone
            }
            cancelFirst = closing_ && !abandoned_;
        }
        phase_ = Phase::Gone;
        socket_ = -1;
        requests_.clear();
        hub_->changed.notify_all();
    }
    if (clientId > 0) {
        std::lock_guard lock(dispatcherClients().mutex);
        auto it = dispatcherClients().byId.find(clientId);
        if (it != dispatcherClients().byId.end() && it->second.lock() == self) dispatcherClients().byId.erase(it);
    }
    if (c) {
        if (cancelFirst) spd_cancel(c);
        spd_close(c);
    }
}

std::optional<int> DispatcherLink::call(Kind kind, const std::string& text, int rate,
                                        std::chrono::milliseconds limit) {
    std::unique_lock lock(hub_->mutex);
    if (phase_ != Phase::Ready) return std::nullopt;
    // One message is spoken at a time: the ends of earlier ones no longer matter.
    if (kind == Kind::Say) ended_.clear();
    const unsigned long long serial = nextSerial_++;
    requests_.push_back({serial, kind, text, rate});
    hub_->changed.notify_all();
    hub_->changed.wait_for(lock, limit, [&] { return answers_.count(serial) > 0 || phase_ == Phase::Gone; });
    auto it = answers_.find(serial);
    if (it == answers_.end()) return std::nullopt;
    const int answer = it->second;
    answers_.erase(it);
    if (answer < 0) return std::nullopt;
    return answer;
}

std::optional<int> DispatcherLink::say(const std::string& utf8, int rate, std::chrono::milliseconds limit) {
    return call(Kind::Say, utf8, rate, limit);
}

bool DispatcherLink::cancel(std::chrono::milliseconds limit) { return call(Kind::Cancel, {}, 0, limit).has_value(); }

bool DispatcherLink::ping(std::chrono::milliseconds limit) { return call(Kind::Ping, {}, 0, limit).has_value(); }

void DispatcherLink::abandon() {
    std::lock_guard lock(hub_->mutex);
    abandoned_ = true;
    // Only the socket is cut, not closed: the library still owns it.
    if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
    if (phase_ == Phase::Ready) phase_ = Phase::Gone;
    hub_->changed.notify_all();
}

void DispatcherLink::close() {
    std::lock_guard lock(hub_->mutex);
    closing_ = true;
    hub_->changed.notify_all();
}

void DispatcherLink::messageEnded(std::size_t messageId) {
    std::lock_guard lock(hub_->mutex);
    ended_.insert(messageId);
    hub_->changed.notify_all();
}
