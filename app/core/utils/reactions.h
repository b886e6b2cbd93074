#pragma once

#include <QProperty>

#include <functional>
#include <memory>
#include <vector>

namespace velanto {

// Undoes one reaction; may be empty.
using Disposer = std::function<void()>;

// Runs `effect` once now and again after every change of any of `sources`
// (observable values: Q_OBJECT_BINDABLE_PROPERTY / QProperty bindables).
// An equal write changes nothing, so it runs nothing. The returned disposer
// detaches the effect; calling it twice is harmless.
template <typename... Bindables>
Disposer react(std::function<void()> effect, Bindables... sources)
{
    auto notifiers = std::make_shared<std::vector<QPropertyNotifier>>();
    auto shared = std::make_shared<std::function<void()>>(std::move(effect));
    (notifiers->push_back(QUntypedBindable(sources).addNotifier([shared] { (*shared)(); })), ...);
    (*shared)();
    return [notifiers] { notifiers->clear(); };
}

// Like `react`, but the effect receives the source's current value, which is
// the common case of one source.
template <typename T>
Disposer reactTo(QBindable<T> source, std::function<void(const T &)> effect)
{
    return react([source, effect] { effect(source.value()); }, source);
}

} // namespace velanto
