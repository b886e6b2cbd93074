#pragma once

#include <QProperty>

#include <functional>
#include <memory>
#include <vector>

#include "core/utils/boundary.h"

namespace velanto {

// Undoes one reaction; may be empty.
using Disposer = std::function<void()>;

// Runs `effect` once now and again after every change of any of `sources`
// (observable values: Q_OBJECT_BINDABLE_PROPERTY / QProperty bindables).
// An equal write changes nothing, so it runs nothing. The returned disposer
// detaches the effect; calling it twice is harmless. The effect runs inside a
// property write of someone else's: a failure is logged, never passed on.
template <typename... Bindables>
Disposer react(std::function<void()> effect, Bindables... sources)
{
    auto notifiers = std::make_shared<std::vector<QPropertyNotifier>>();
    auto shared = std::make_shared<std::function<void()>>(
        [effect = std::move(effect)] { guarded("reaction", effect); });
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
