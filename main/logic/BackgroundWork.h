#pragma once
// Slow work away from the window's thread: the wallpaper change's decode and
// preparation. The program runs its jobs through a runner the window's side
// provides (a worker pool whose results come back on the window's thread);
// tests and tools use one that runs everything at once.

#include <functional>

class BackgroundWork {
public:
    // What to do with a job's result, on the window's thread.
    using Continuation = std::function<void()>;
    // Runs on a worker; must not touch what the window's thread owns.
    using Job = std::function<Continuation()>;

    virtual ~BackgroundWork() = default;
    // Runs `job`, then, on the window's thread, what it returned. Nothing is
    // waited for; a runner that ends first drops what is left.
    virtual void Run(Job job) = 0;
};

// Runs the job and its continuation at once, on the caller's thread.
class ImmediateWork final : public BackgroundWork {
public:
    void Run(Job job) override
    {
        if (const Continuation then = job())
            then();
    }
};
