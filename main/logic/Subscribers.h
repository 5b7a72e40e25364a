#pragma once
// Listeners to one kind of report, each held by a handle: a listener that
// goes away before the reporter (a window closing while the program core
// lives on) takes its subscription with it, so no report reaches a dead
// object. Used on one thread.

#include <functional>
#include <map>
#include <memory>
#include <vector>

template <class Report>
class Subscribers {
    using Listeners = std::map<unsigned, std::function<void(const Report&)>>;

public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept
            : m_listeners(std::move(other.m_listeners))
            , m_key(other.m_key)
        {
        }
        Subscription& operator=(Subscription&& other) noexcept
        {
            if (this != &other) {
                Cancel();
                m_listeners = std::move(other.m_listeners);
                m_key = other.m_key;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Cancel(); }

        void Cancel()
        {
            if (const auto listeners = m_listeners.lock())
                listeners->erase(m_key);
            m_listeners.reset();
        }

    private:
        friend class Subscribers;
        Subscription(std::weak_ptr<Listeners> listeners, unsigned key)
            : m_listeners(std::move(listeners))
            , m_key(key)
        {
        }
        std::weak_ptr<Listeners> m_listeners;
        unsigned m_key = 0;
    };

    [[nodiscard]] Subscription Subscribe(std::function<void(const Report&)> listener)
    {
        const unsigned key = m_nextKey++;
        m_listeners->emplace(key, std::move(listener));
        return Subscription(m_listeners, key);
    }

    // Every listener in the order it subscribed; one that unsubscribes
    // another meanwhile keeps that one from hearing this report.
    void Publish(const Report& report) const
    {
        std::vector<unsigned> keys;
        keys.reserve(m_listeners->size());
        for (const auto& [key, listener] : *m_listeners)
            keys.push_back(key);
        for (const unsigned key : keys) {
            const auto found = m_listeners->find(key);
            if (found != m_listeners->end())
                found->second(report);
        }
    }

private:
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    unsigned m_nextKey = 0;
};
