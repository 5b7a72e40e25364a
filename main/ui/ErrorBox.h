#pragma once
// The error box for unexpected failures, and the guard that keeps every
// exception on this side of Qt's event loop: a slot connected through
// ConnectGuarded that throws ends its operation with the error box, and the
// program runs on.

#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

// The message and an OK button, titled with the application title. While
// one is open, further ones are dropped, so a failure that repeats on a
// timer cannot stack boxes.
void ShowErrorBox(const QString& message);

// From now on ShowErrorBox writes its message to standard error: the
// program is ending on a termination signal and a box would hold it up.
void SendErrorBoxesToStandardError();

// Runs `work`; a std::exception it throws is shown in the error box.
void RunGuarded(const std::function<void()>& work);

// connect() for a member function without arguments, guarded.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver, void (Receiver::*method)())
{
    return QObject::connect(sender, signal, receiver, [receiver, method] { RunGuarded([&] { (receiver->*method)(); }); });
}

// connect() for a functor taking the signal's arguments (or a leading part of them), guarded.
template <class Sender, class Signal, class Functor>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, Functor functor)
{
    // Constrained, so Qt can find how many of the signal's arguments the functor takes.
    return QObject::connect(sender, signal, context,
        [functor = std::move(functor)](auto&&... arguments)
            requires std::invocable<const Functor&, decltype(arguments)...>
        { RunGuarded([&] { functor(std::forward<decltype(arguments)>(arguments)...); }); });
}
