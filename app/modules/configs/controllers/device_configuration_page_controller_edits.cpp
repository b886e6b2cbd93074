// The technician's edits of one device: those sent to the device and those
// kept in the stored record only.
#include "modules/configs/controllers/device_configuration_page_controller.h"

#include "core/device/read_back.h"
#include "core/models/reply_merge.h"
#include "core/interactor/repositories/settings_contract.h"
#include "core/platform/toasts.h"
#include "core/utils/app_exception.h"
#include "core/utils/boundary.h"
#include "core/utils/log.h"
#include "core/utils/qz_cmd_builder.h"
#include "core/utils/qz_reply_parser.h"
#include "core/utils/task_failure.h"
#include "modules/configs/controllers/device_configuration_session.h"

namespace velanto {

namespace DC = DeviceConfiguration;

namespace {

// A setting whose outcome is unknown is asked for again after 0.5, 1, 2, 4
// and 8 s.

ZoneWrapperModel wrapperWithId(const DeviceModel &device, const QString &id)
{
    // Matches on the id alone and hands back a copy, so the caller can change it freely. An id the
    // device no longer has gives the empty wrapper instead of a failure.
    for (const ZoneWrapperModel &wrapper : device.zoneWrappers())
        if (wrapper.id() == id)
            return wrapper;
    return ZoneWrapperModel::empty();
}

// Builds a new list in the order of the old one. Members of `leaving` that are not in `zones` have
// no effect.
QList<ZoneModel> withoutIds(const QList<ZoneModel> &zones, const QList<ZoneModel> &leaving)
{
    QList<ZoneModel> kept;
    for (const ZoneModel &zone : zones)
        if (!ZoneListExt::containsZone(leaving, zone))
            kept.append(zone);
    return kept;
}

// The device answers a command it refuses with an error text in place of the
// value ("ERROR …", the equaliser lock): the record must not take the change.
// "zone_mode_error" is the device's report on a mode request, not a refusal.
void checkAccepted(const QString &reply)
{
    // The search ignores case and accepts the word anywhere in the value, so "ERROR 5" and
    // "some_error" both throw. The exemption is an exact, case-sensitive match: "zone_mode_error"
    // passes, a longer text containing it does not.
    const QString value = QzCmdBuilder::parseResponseSingle(reply);
    if (value.contains(QLatin1String("error"), Qt::CaseInsensitive) && value != QLatin1String("zone_mode_error"))
        throw AppException(QStringLiteral("Comando recusado pelo dispositivo"), loggedText(reply.trimmed()));
}

} // namespace

// Shows the new volume at once and leaves the sending to the burst helper, keyed by input id, so
// that bursts of different inputs do not mix. The snapshot is taken only when no burst is pending:
// later calls of a burst may bring an `input` that already carries an unsent value, which would be
// no use for going back.
void DeviceConfigurationPageController::setVolume(int value, const ChannelModel &input, DeviceType deviceType)
{
    guarded("setVolume", [&] {
        const QString id = input.id();
        // What the device has while the burst is unsent: the record before its first change.
        if (!m_baseVolumeBursts.isPending(id))
            m_unsentBefore.insert(id, input);
        m_editingChannel.setValue(input.copyWith({.volbase = value}));
        // Built now and captured by value, so the delayed call does not depend on which device the
        // page holds by then.
        const QString line = QzCmdBuilder::setBaseVol(input, m_device.value().macAddress(), deviceType, value);
        m_baseVolumeBursts.call(id, [this, id, line, value] {
            // Taking the snapshot out also clears it, so the next burst of this input records its
            // own starting point.
            const ChannelModel before = m_unsentBefore.take(id);
            startDetached(this, sendBaseVolume(line, before, value), lcController(), QStringLiteral("setVolume"));
        });
        m_device.setValue(DC::withChannel(m_device.value(), m_editingChannel.value()));
    });
}

// The arguments are taken by value because the coroutine outlives the delayed call that starts it.
// It handles the failure itself: one error for the page, and a rollback only when the device's
// real value could not be learned.
QCoro::Task<void> DeviceConfigurationPageController::sendBaseVolume(QString line, ChannelModel before, int value)
{
    try {
        co_await sendSetting(line);
    } catch (const SessionEnded &) {
        co_return;
    } catch (const SettingNotConfirmed &failure) {
        qCCritical(lcController).noquote()
            << escapedControls(QStringLiteral("Erro no comando [") + line + QStringLiteral("] --> ") + failure.text());
        setError(AppException(kSendError));
        // When settled, readBack has already put the device's own value through applyDeviceLine;
        // restoring here would overwrite it with an older one.
        if (!failure.settled())
            restoreConfirmedBase(before);
        co_return;
    }
    // Reached only when sendSetting returned without throwing. This is the value
    // restoreConfirmedBase goes back to if a later change of the same input fails.
    m_confirmedBase.insert(before.id(), value);
}

// Sends one setting line and returns normally only if the device accepted it. Any other outcome
// ends in SettingNotConfirmed, after one attempt to read the value back and, if that fails too, a
// place in the retry list. Callers therefore need no retry of their own, only a rollback when
// settled() is false.
QCoro::Task<void> DeviceConfigurationPageController::sendSetting(QString line)
{
    // C++ does not allow co_await inside a catch block, so the failure is kept here and the read
    // back happens after the handlers.
    std::exception_ptr failure;
    try {
        takeAnswer(co_await exchange(line));
    } catch (const SessionEnded &) {
        // Has to come before the catch-all: otherwise the end of a visit would be taken for a
        // failed setting and start a read back.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const bool settled = co_await readBack(line);
    if (!settled)
        settleLater(line);
    // Drops the 11 characters of the "Exception: " prefix, so that the text can be wrapped in a
    // new exception without it.
    QString text = failureText(failure);
    if (text.startsWith(QLatin1String("Exception: ")))
        text = text.mid(11);
    // Thrown even when the read back worked, because the requested value was still not confirmed;
    // the flag tells the caller whether the record is already right.
    throw SettingNotConfirmed(text, settled);
}

// Queues a setting to be asked for again. Two lines count as the same target when their first
// three fields agree: "x_set,A,B,10" and "x_set,A,B,12" both reduce to "x_set,A,B". Keeping the
// first is enough, since readBack ignores the value that was sent.
void DeviceConfigurationPageController::settleLater(const QString &setLine)
{
    const QString target = setLine.section(u',', 0, 2);
    for (const QString &known : std::as_const(m_unknownSettings))
        if (known.section(u',', 0, 2) == target)
            return;
    m_unknownSettings.append(setLine);
    // The attempts start from zero only when no retry is waiting; a setting added while the timer
    // runs joins the current schedule. The first pause is dereferenced unchecked, so ReadBack must
    // provide one for index 0.
    if (!m_settleTimer->isActive()) {
        m_settleAttempts = 0;
        m_settleTimer->start(*ReadBack::pauseAfter(0));
    }
}

// One round of retries over the settings whose outcome is unknown. Those that can be read leave
// the list; if some remain, the timer is set for the next, longer pause.
QCoro::Task<void> DeviceConfigurationPageController::settleUnknown()
{
    QPointer<DeviceConfigurationPageController> self(this);
    const quint64 session = m_session;
    // A copy, because settleLater can append to the member list while this loop waits for the
    // device.
    const QStringList unknown = m_unknownSettings;
    for (const QString &line : unknown) {
        bool settled = false;
        try {
            settled = co_await readBack(line);
        } catch (const SessionEnded &) {
            co_return;
        }
        // After each wait the controller may be gone or showing a new visit. The list then no
        // longer belongs to this round and must not be touched.
        if (!self || self->m_session != session)
            co_return;
        if (settled)
            m_unknownSettings.removeAll(line);
    }
    if (m_unknownSettings.isEmpty())
        co_return;
    // A device silent this long is left alone; the failure was reported.
    const std::optional<std::chrono::milliseconds> pause = ReadBack::pauseAfter(++m_settleAttempts);
    // The counter is raised before the lookup: the first round moves on to index 1, the 1 s pause.
    // With the five pauses listed at the top, the fifth round asks for index 5, gets nothing, and
    // the remaining lines are logged and dropped.
    if (!pause) {
        qCWarning(lcController).noquote() << QStringLiteral("Valores não confirmados pelo dispositivo: ")
                                                 + m_unknownSettings.join(QStringLiteral(" | "));
        m_unknownSettings.clear();
        co_return;
    }
    m_settleTimer->start(*pause);
}

// Asks the device for the value a "_set" line was meant to change. True means that the device
// answered and its value was passed on, not that it equals the one requested. Failures are only
// logged, as the caller reports them; SessionEnded alone gets through.
QCoro::Task<bool> DeviceConfigurationPageController::readBack(QString setLine)
{
    const QStringList fields = setLine.split(u',');
    QString word = fields.value(0);
    // Without the "_set" ending or the two address fields no query can be derived, and the setting
    // stays unsettled.
    if (!word.endsWith(QLatin1String("_set")) || fields.size() < 3)
        co_return false;
    // Swaps the last four characters and drops everything after the third field: "x_set,A,B,10"
    // becomes the query "x_get,A,B".
    word.replace(word.size() - 4, 4, QStringLiteral("_get"));
    const QString query = QStringList{word, fields.at(1), fields.at(2)}.join(u',');
    try {
        const QString reply = co_await exchange(query, true);
        // A refused query must count as unread; without this check its error text would go on to
        // the record as a value.
        checkAccepted(reply);
        applyDeviceLine(reply);
        qCInfo(lcController).noquote() << QStringLiteral("Valor lido de volta do dispositivo [") + loggedText(reply)
                                              + u']';
        co_return true;
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        qCWarning(lcController).noquote() << QStringLiteral("Erro ao ler de volta [") + query + QStringLiteral("] --> ")
                                                 + loggedFailure(std::current_exception());
    }
    co_return false;
}

// Puts back the base volume of one input and nothing else. It starts from the channel as the
// record has it now, so other edits made since the burst began survive; `before` serves only if
// the input is no longer in the record.
void DeviceConfigurationPageController::restoreConfirmedBase(const ChannelModel &before)
{
    const QString id = before.id();
    // A newer burst of the same input is on its way; it brings its own value.
    if (m_baseVolumeBursts.isPending(id))
        return;
    ChannelModel restored = before;
    for (const ChannelModel &channel : m_device.value().channels())
        if (channel.id() == id)
            restored = channel;
    // The last confirmed value wins over the snapshot: if the burst began at 20 but the device has
    // since reported 30, the input goes back to 30. The snapshot's 20 is used when nothing was
    // confirmed for this id.
    restored = restored.copyWith({.volbase = m_confirmedBase.value(id, before.volbase())});
    if (m_editingChannel.value().id() == id)
        m_editingChannel.setValue(restored);
    m_device.setValue(DC::withChannel(m_device.value(), restored));
}

// Device lines name an input by its wire address, not by the model's id, so the address of each
// candidate is built and compared. The index matters because isOpticalInput judges a channel by
// its position in the list.
std::optional<ChannelModel> DeviceConfigurationPageController::channelAddressedAs(const QString &target) const
{
    const DeviceModel device = m_device.value();
    const QList<ChannelModel> channels = device.channels();
    for (qsizetype i = 0; i < channels.size(); ++i)
        if (DC::isOpticalInput(channels, i)
            && QzCmdBuilder::resolveChannelId(channels.at(i), device.macAddress(), device.type()) == target)
            return channels.at(i);
    return std::nullopt;
}

// Takes what the device says into the record, whether it is the answer to a command or a read
// back. While a full read is running, lines are set aside instead of being applied; beyond 4096
// they are dropped.
void DeviceConfigurationPageController::applyDeviceLine(const QString &line)
{
    if (m_reading) {
        // Bounded: the read ends within its exchanges' time limits, and a
        // device that floods is cut off by the channel's buffer limit first.
        if (m_linesDuringRead.size() < 4096)
            m_linesDuringRead.append(line);
        return;
    }
    // One line may hold several records. Each is applied on its own, so skipping one does not stop
    // the others.
    for (const ParsedResponse &record : QzCmdBuilder::parseResponse(line)) {
        if (record.cmd == OrvanaCommands::qzChannelVolSet || record.cmd == OrvanaCommands::qzChannelVolGet) {
            const std::optional<ChannelModel> channel = channelAddressedAs(record.zoneId);
            const std::optional<int> volume = QzCmdBuilder::readInteger(record.data);
            // An unknown input or a value that is not an integer skips the record entirely,
            // including the general update below.
            if (!channel || !volume)
                continue;
            // Remembered before the pending check, so that if the user's burst then fails, the
            // rollback returns to this newer device value.
            m_confirmedBase.insert(channel->id(), *volume);
            // The user's own change of this input is about to go out and wins.
            if (m_baseVolumeBursts.isPending(channel->id()))
                continue;
            // The channel under edit is a separate copy of the one in the record and would keep
            // showing the old volume otherwise.
            if (m_editingChannel.value().id() == channel->id())
                m_editingChannel.setValue(channel->copyWith({.volbase = *volume}));
        }
        // An empty result means the record has nothing to take from this line, and the observable
        // is left alone.
        if (const std::optional<DeviceModel> changed = DC::withDeviceLine(m_device.value(), record))
            m_device.setValue(*changed);
    }
}

void DeviceConfigurationPageController::takeAnswer(const QString &reply)
{
    // The check has to come first: it throws on a refusal, which keeps the error text out of the
    // record.
    checkAccepted(reply);
    // The device's answer has the last word: a change another controller made
    // just before ours must not stay on screen.
    applyDeviceLine(reply);
}

// Opens a group for editing, or closes it and saves the typed name when the same group is toggled
// again. Only the stored record changes; nothing is sent to the device.
void DeviceConfigurationPageController::toggleEditingGroup(const ZoneGroupModel &group)
{
    guarded("toggleEditingGroup", [&] {
        if (group.id() != m_editingGroup.value().id()) {
            m_isEditingGroup.setValue(true);
            m_editingGroup.setValue(group);
            return;
        }
        m_isEditingGroup.setValue(!m_isEditingGroup.value());
        if (m_isEditingGroup.value())
            return;
        m_device.setValue(DC::withGroup(m_device.value(), m_editingGroup.value()));
        // Back to the placeholder, so that the next toggle of the saved group counts as a
        // different one and starts from the group passed in.
        m_editingGroup.setValue(ZoneGroupModel(QStringLiteral("G0"), QString(), {}));
    });
}

void DeviceConfigurationPageController::onChangeGroupName(const ZoneGroupModel &, const QString &text)
{
    // Renames the group under edit, whichever group is passed in. The record gets the name when
    // toggleEditingGroup closes the edit.
    guarded("onChangeGroupName", [&] { m_editingGroup.setValue(m_editingGroup.value().copyWith(text)); });
}

// The command carries the complete member list, not just the new zone, so `group` must hold the
// current members. The record follows only after the device accepted, which is why a failure needs
// no rollback here.
QCoro::Task<void> DeviceConfigurationPageController::onAddZoneToGroup(ZoneGroupModel group, ZoneModel zone)
{
    QPointer<DeviceConfigurationPageController> self(this);
    // A lambda's captures live in the closure, not in the coroutine frame, so the callable has to
    // stay alive until the task ends; it is moved into run for that.
    std::function<QCoro::Task<void>()> add = [self, group, zone]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QList<ZoneModel> members = group.zones() + QList<ZoneModel>{zone};
        try {
            co_await self->sendSetting(QzCmdBuilder::setGroup(group, self->m_device.value().macAddress(), members));
        } catch (const SessionEnded &) {
            co_return;
        } catch (...) {
            qCCritical(lcController).noquote() << QStringLiteral("Erro ao adicionar Zona a um grupo --> ")
                                                      + loggedFailure(std::current_exception());
            self->setError(AppException(kSendError));
            co_return;
        }
        self->m_device.setValue(DC::withGroup(self->m_device.value(), group.copyWith(std::nullopt, members)));
    };
    return run<void>(std::move(add), true);
}

QCoro::Task<void> DeviceConfigurationPageController::onRemoveZoneFromGroup(ZoneGroupModel group, ZoneModel zone)
{
    // This method is not a coroutine itself, so for a zone outside the group it returns an already
    // empty task. Nothing is sent in that case.
    if (!ZoneListExt::containsZone(group.zones(), zone))
        return []() -> QCoro::Task<void> { co_return; }();
    QPointer<DeviceConfigurationPageController> self(this);
    std::function<QCoro::Task<void>()> remove = [self, group, zone]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // The reduced list is used for both the command and the record, so the two cannot differ.
        const ZoneGroupModel changed = group.copyWith(std::nullopt, withoutIds(group.zones(), {zone}));
        try {
            // Only the end of the visit is caught here; a refused or unanswered command leaves the
            // coroutine as an exception and goes to run.
            co_await self->sendSetting(
                QzCmdBuilder::setGroup(changed, self->m_device.value().macAddress(), changed.zones()));
        } catch (const SessionEnded &) {
            co_return;
        }
        self->m_device.setValue(DC::withGroup(self->m_device.value(), changed));
    };
    return run<void>(std::move(remove), true);
}

// Changes the record first and sends afterwards, one command per side. `wrapper` must hold the
// limits from before the change, because the rollback takes them from it.
QCoro::Task<void> DeviceConfigurationPageController::onSetMaxVolume(ZoneWrapperModel wrapper)
{
    QPointer<DeviceConfigurationPageController> self(this);
    std::function<QCoro::Task<void>()> set = [self, wrapper]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const int left = self->m_maxVolumeL.value();
        const int right = self->m_maxVolumeR.value();
        self->m_editingWrapper.setValue(DC::withMaxVolumes(wrapper, left, right));
        self->m_device.setValue(DC::withWrapper(self->m_device.value(), self->m_editingWrapper.value()));
        const QString mac = self->m_device.value().macAddress();
        // Tells the handler which of the two commands failed: false means the left one, and then
        // the right one was never sent.
        bool leftSent = false;
        try {
            // Both halves carry a limit whatever the mode; the left one goes first.
            co_await self->sendSetting(QzCmdBuilder::setMaxVolume(mac, left, wrapper.monoZones().left()));
            leftSent = true;
            co_await self->sendSetting(QzCmdBuilder::setMaxVolume(mac, right, wrapper.monoZones().right()));
        } catch (const SessionEnded &) {
            co_return;
        } catch (const SettingNotConfirmed &failure) {
            // Its text carries what the device answered.
            qCCritical(lcController).noquote() << QStringLiteral("Erro ao definir volume máximo --> ")
                                                      + loggedFailure(std::current_exception());
            self->setError(AppException(kSendError));
            // The record keeps only what the device has: a side read back
            // stays, a side never confirmed or never sent goes back.
            const ZoneWrapperModel now = wrapperWithId(self->m_device.value(), wrapper.id());
            // Example with old limits 50/50 and new ones 70/80: if the right side gets no answer,
            // the result is 70/50. If the left side fails and cannot be read, both return to
            // 50/50; if it can be read, the left shows the device's value and the right returns to
            // 50.
            const bool leftKnown = leftSent || failure.settled();
            const bool rightKnown = leftSent && failure.settled();
            const ZoneWrapperModel restored =
                DC::withMaxVolumes(now, leftKnown ? now.maxVolumeLeft() : wrapper.maxVolumeLeft(),
                                   rightKnown ? now.maxVolumeRight() : wrapper.maxVolumeRight());
            self->m_editingWrapper.setValue(restored);
            self->m_device.setValue(DC::withWrapper(self->m_device.value(), restored));
        }
    };
    return run<void>(std::move(set), true);
}

// The same open and save toggle as for groups, but an edit is identified by wrapper and zone
// together, since one wrapper can hold several zones. Only the stored record changes.
void DeviceConfigurationPageController::toggleEditingZone(const ZoneWrapperModel &wrapper, const ZoneModel &zone)
{
    guarded("toggleEditingZone", [&] {
        if (wrapper.id() != m_editingWrapper.value().id() || zone.id() != m_editingZone.value().id()) {
            m_isEditingZone.setValue(true);
            m_editingWrapper.setValue(wrapper);
            m_editingZone.setValue(zone);
            return;
        }
        m_isEditingZone.setValue(!m_isEditingZone.value());
        if (m_isEditingZone.value())
            return;
        const ZoneWrapperModel edited = m_editingWrapper.value();
        m_device.setValue(DC::withWrapper(m_device.value(), edited));
        // The name is taken from the edited wrapper, because the `zone` argument may still carry
        // the old one; its side only says where to look.
        switch (zone.side()) {
        case MonoSide::right:
            _updateGroupZoneNames(edited.monoZones().right());
            break;
        case MonoSide::left:
            _updateGroupZoneNames(edited.monoZones().left());
            break;
        case MonoSide::undefined:
            _updateGroupZoneNames(edited.zone());
            break;
        }
        // Emptied so that the next toggle of the same zone opens a new edit instead of continuing
        // this one.
        m_editingZone.setValue(ZoneModel::empty());
        m_editingWrapper.setValue(ZoneWrapperModel::empty());
    });
}

void DeviceConfigurationPageController::onChangeZoneName(const ZoneModel &zone, const QString &text)
{
    guarded("onChangeZoneName", [&] {
        // Works on the wrapper under edit only. The record and the groups get the name when
        // toggleEditingZone closes the edit.
        m_editingWrapper.setValue(m_editingWrapper.value().copyWith({.zone = zone.copyWith({.name = text})}));
    });
}

void DeviceConfigurationPageController::_updateGroupZoneNames(const ZoneModel &zone)
{
    // Groups hold their own copies of their zones, so a renamed zone has to be replaced there as
    // well.
    m_device.setValue(DC::withGroupMember(m_device.value(), zone));
}

void DeviceConfigurationPageController::onChangeZoneVisible(const ZoneWrapperModel &wrapper, const ZoneModel &zone,
                                                            bool visible)
{
    guarded("onChangeZoneVisible", [&] {
        // Visibility goes straight into the record, with no check button and no command to the
        // device.
        const ZoneWrapperModel changed = DC::withVisibility(wrapper, zone, visible);
        m_device.setValue(DC::withWrapper(m_device.value(), changed));
        if (!m_isEditingZone.value()) {
            m_editingWrapper.setValue(changed);
            return;
        }
        // A name is being typed: the wrapper under edit holds it and stays the
        // one the check button saves; it only takes the new visibility when the
        // change is its own.
        if (m_editingWrapper.value().id() == wrapper.id())
            m_editingWrapper.setValue(DC::withVisibility(m_editingWrapper.value(), zone, visible));
    });
}

// Runs in a fixed order: the device accepts the mode, the record takes it, the equalisers are
// read, and the group is corrected last. A failure before the record changes leaves the old mode;
// a later one is reported while the new mode stays.
QCoro::Task<void> DeviceConfigurationPageController::onChangeZoneMode(ZoneWrapperModel wrapper, bool stereo)
{
    QPointer<DeviceConfigurationPageController> self(this);
    std::function<QCoro::Task<void>()> change = [self, wrapper, stereo]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Closes a name edit first, as the zone being renamed may not be one of those the new mode
        // shows.
        self->m_isEditingZone.setValue(false);
        self->m_editingZone.setValue(ZoneModel::empty());
        const ZoneMode mode = stereo ? ZoneMode::stereo : ZoneMode::mono;
        try {
            co_await self->sendSetting(QzCmdBuilder::setZoneMode(self->m_device.value().macAddress(), mode, wrapper));
            self->m_editingWrapper.setValue(DC::withMode(wrapper, mode));
            self->m_device.setValue(DC::withWrapper(self->m_device.value(), self->m_editingWrapper.value()));
            // The zones now playing carry equalisers the device chose (the
            // record's are from when they last played, or none): a scene
            // recalled later compares with them.
            QCoro::Task<void> reading = self->_readEqualizers(self->m_editingWrapper.value().zones());
            co_await std::move(reading);
            // Awaited, so that a refused group change is reported too; the mode
            // itself is already in the record.
            co_await self->_updateGroupZones(self->m_editingWrapper.value());
        } catch (const SessionEnded &) {
            co_return;
        } catch (...) {
            qCCritical(lcController).noquote() << QStringLiteral("Erro ao mudar o modo da zona --> ")
                                                      + loggedFailure(std::current_exception());
            self->setError(AppException(kSendError));
        }
    };
    return run<void>(std::move(change), true);
}

// Reads the equalisers of the given zones into the record. Failures are logged and not passed on,
// so that the mode change can go on to the group. The lines are merged only after the last zone
// answered: one failed query leaves the record without any of them.
QCoro::Task<void> DeviceConfigurationPageController::_readEqualizers(QList<ZoneModel> zones)
{
    const QString mac = m_device.value().macAddress();
    AllZonesParsedResponse lines;
    try {
        for (const ZoneModel &zone : zones)
            lines += QzCmdBuilder::parseResponse(co_await exchange(QzCmdBuilder::getEqualizerAll(mac, zone)));
        // Read after the last wait, so that changes the record took in the meantime are kept. The
        // merge works on a project, hence the wrapping of this single device in one.
        const DeviceModel device = m_device.value();
        const ReplyMerge merged =
            mergeReplies(ProjectModel(device.projectId(), device.projectName(), {device}), lines, equalizerPresets());
        if (merged.project.devices().size() == 1)
            m_device.setValue(merged.project.devices().first());
    } catch (const SessionEnded &) {
        throw;
    } catch (...) {
        qCWarning(lcController).noquote() << QStringLiteral("Equalizadores não lidos --> ")
                                                 + loggedFailure(std::current_exception());
    }
}

// Takes the zones hidden by the new mode out of the group that holds them. The wrapper must
// already carry the new mode. Failures are not caught here, so that onChangeZoneMode reports them.
QCoro::Task<void> DeviceConfigurationPageController::_updateGroupZones(ZoneWrapperModel wrapper)
{
    const QList<ZoneModel> hidden = DC::hiddenZones(wrapper);
    const QList<ZoneGroupModel> groups = m_device.value().groups();
    const qsizetype at = DC::groupHolding(groups, hidden);
    // No group holds a hidden zone: there is nothing to send.
    if (at < 0)
        co_return;
    const ZoneGroupModel changed = groups.at(at).copyWith(std::nullopt, withoutIds(groups.at(at).zones(), hidden));
    co_await sendSetting(QzCmdBuilder::setGroup(changed, m_device.value().macAddress(), changed.zones()));
    m_device.setValue(DC::withGroup(m_device.value(), changed));
}

// Sends three commands in order, each of which must be accepted before the next goes out. A
// refusal stops the sequence and leaves the record as it was, though the device may already have
// carried out the earlier ones.
QCoro::Task<void> DeviceConfigurationPageController::onFactoryRestore()
{
    QPointer<DeviceConfigurationPageController> self(this);
    std::function<QCoro::Task<void>()> restore = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        const DeviceModel before = self->m_device.value();
        const QString mac = before.macAddress();
        try {
            checkAccepted(co_await self->exchange(QzCmdBuilder::setDefaultConfigs(mac)));
            checkAccepted(co_await self->exchange(QzCmdBuilder::setDefaultParams(mac)));
            checkAccepted(co_await self->exchange(QzCmdBuilder::setExpansionMode(mac, before.type())));
            const QString model = co_await self->_getDeviceModel(mac);
            // Rebuilds the record from its identity and channels only. Groups and zone wrappers
            // are not carried over, so their old settings disappear from it; the model just read
            // decides between 4 and 8 zones.
            self->m_device.setValue(DeviceModel::builder({
                .channels = before.channels(),
                .ip = before.ip(),
                .macAddress = mac,
                .name = before.name(),
                .projectId = before.projectId(),
                .projectName = before.projectName(),
                .zoneCount = model == QLatin1String("RA4z4") ? 4 : 8,
                .serialNumber = before.serialNumber(),
                .type = before.type(),
                .version = before.version(),
            }));
            if (self->m_toasts)
                self->m_toasts->showSuccess(QStringLiteral("Dispositivo restaurado"), QString(), 2000);
            co_await self->_updateDeviceData();
        } catch (const SessionEnded &) {
            co_return;
        } catch (...) {
            qCCritical(lcController).noquote() << QStringLiteral("Erro ao resetar dispositivo --> ")
                                                      + loggedFailure(std::current_exception());
            self->setError(AppException(kSendError));
        }
    };
    return run<void>(std::move(restore), true);
}

void DeviceConfigurationPageController::onRemoveDevice()
{
    guarded("onRemoveDevice", [this] {
        const DeviceModel device = m_device.value();
        // Deletes the stored record, found by serial number and project; the device itself is told
        // nothing.
        reportWrite(m_settings->removeDevice(device.serialNumber(), device.projectId()));
    });
}

// Only emits the request; the action runs when the answer comes back through confirmationAnswered
// with the same `which`.
void DeviceConfigurationPageController::askConfirmation(Confirmation which)
{
    QVariantMap properties;
    if (which == Confirmation::RemoveDevice)
        properties.insert(QStringLiteral("name"), m_device.value().name());
    emit confirmationRequested(which, properties);
}

void DeviceConfigurationPageController::confirmationAnswered(Confirmation which, const QVariant &answer)
{
    // An invalid QVariant converts to false, so a dialog dismissed without an answer counts as a
    // no.
    if (!answer.toBool())
        return;
    switch (which) {
    case Confirmation::RemoveDevice:
        // Comes before the close request, because the removal reads the serial number and project
        // from the device the page still holds.
        onRemoveDevice();
        emit closeRequested();
        break;
    case Confirmation::FactoryRestore:
        qmlOnFactoryRestore();
        break;
    }
}

void DeviceConfigurationPageController::qmlOnAddZoneToGroup(const ZoneGroupModel &group, const ZoneModel &zone)
{
    // The callable captures by reference, so it has to run before this method returns; the
    // coroutine then holds its own copies. Failures of the detached task go to the log under the
    // given name.
    startDetached(this, [&] { return onAddZoneToGroup(group, zone); }, lcController(),
                  QStringLiteral("onAddZoneToGroup"));
}

void DeviceConfigurationPageController::qmlOnRemoveZoneFromGroup(const ZoneGroupModel &group, const ZoneModel &zone)
{
    startDetached(this, [&] { return onRemoveZoneFromGroup(group, zone); }, lcController(),
                  QStringLiteral("onRemoveZoneFromGroup"));
}

void DeviceConfigurationPageController::qmlOnSetMaxVolume(const ZoneWrapperModel &wrapper)
{
    // Only the wrapper is passed: the new limits are read from the controller's two maximum volume
    // values when the task runs.
    startDetached(this, [&] { return onSetMaxVolume(wrapper); }, lcController(), QStringLiteral("onSetMaxVolume"));
}

void DeviceConfigurationPageController::qmlOnChangeZoneMode(const ZoneWrapperModel &wrapper, bool stereo)
{
    startDetached(this, [&] { return onChangeZoneMode(wrapper, stereo); }, lcController(),
                  QStringLiteral("onChangeZoneMode"));
}

void DeviceConfigurationPageController::qmlOnFactoryRestore()
{
    // Started from confirmationAnswered after a yes; it asks nothing itself.
    startDetached(this, [&] { return onFactoryRestore(); }, lcController(), QStringLiteral("onFactoryRestore"));
}

} // namespace velanto
