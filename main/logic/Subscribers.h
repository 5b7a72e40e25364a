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
    struct Listener {
        std::function<void(const Report&)> Hear;
        bool Once = false;
    };
    using Listeners = std::map<unsigned, Listener>;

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
        m_listeners->emplace(key, Listener {std::move(listener), false});
        return Subscription(m_listeners, key);
    }

    // Hears the next report only.
    void SubscribeOnce(std::function<void(const Report&)> listener)
    {
        m_listeners->emplace(m_nextKey++, Listener {std::move(listener), true});
    }

    // Every listener in the order it subscribed; one that unsubscribes
    // another meanwhile keeps that one from hearing this report. A listener
    // may cancel its own subscription while it hears.
    void Publish(const Report& report) const
    {
        std::vector<unsigned> keys;
        keys.reserve(m_listeners->size());
        for (const auto& [key, listener] : *m_listeners)
            keys.push_back(key);
        for (const unsigned key : keys) {
            const auto found = m_listeners->find(key);
            if (found == m_listeners->end())
                continue;
            const std::function<void(const Report&)> hear = found->second.Hear;
            if (found->second.Once)
                m_listeners->erase(found);
            hear(report);
        }
    }

private:
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    unsigned m_nextKey = 0;
};
