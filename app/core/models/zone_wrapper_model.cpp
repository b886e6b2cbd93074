/*
 * Builds an output pair in both its forms and routes reads and updates to the form in use. builder
 * makes the stereo zone and the two mono halves at once, under one wrapper id, and starts in
 * stereo. After that the mode decides: zones() and the volume limits read either the stereo zone
 * or the halves, and copyWith uses it to choose where a supplied zone goes.
 */
#include "core/models/zone_wrapper_model.h"

#include "core/models/record_text.h"

namespace velanto {

MonoZones MonoZones::builder(const ChannelModel &input, const QString &deviceSerial, const QString &suffix,
                             const QString &deviceMacAddress, const QString &name, const QString &wrapperId)
{
    // Both halves share the wrapper id and input; suffix "1" and name "Sala" give Z1L "SalaL" and
    // Z1R "SalaR".
    return MonoZones(ZoneModel::builder(input, deviceSerial, suffix + u'L', deviceMacAddress, name + u'L',
                                        wrapperId, MonoSide::left),
                     ZoneModel::builder(input, deviceSerial, suffix + u'R', deviceMacAddress, name + u'R',
                                        wrapperId, MonoSide::right));
}

MonoZones MonoZones::copyWith(std::optional<ZoneModel> left, std::optional<ZoneModel> right) const
{
    return MonoZones(left.value_or(m_left), right.value_or(m_right));
}

QString MonoZones::toString() const
{
    return RecordText::form("MonoZones", m_left, m_right);
}

ZoneWrapperModel ZoneWrapperModel::builder(const ChannelModel &input, const QString &deviceSerial, int n,
                                           const QString &deviceMacAddress, const QString &name)
{
    // For n = 2 the wrapper is ZW2, its stereo zone Z2 and its halves Z2L and Z2R.
    const QString suffix = QString::number(n);
    const QString wrapperId = QStringLiteral("ZW") + suffix;
    return ZoneWrapperModel(wrapperId, ZoneMode::stereo,
                            ZoneModel::builder(input, deviceSerial, suffix, deviceMacAddress, name, wrapperId),
                            MonoZones::builder(input, deviceSerial, suffix, deviceMacAddress, name, wrapperId));
}

ZoneWrapperModel ZoneWrapperModel::copyWith(const With &with) const
{
    ZoneWrapperModel copy = *this;
    if (with.mode)
        copy.m_mode = *with.mode;
    // Tests m_mode, not copy.m_mode: a stereo wrapper given a mono mode and a zone stores that
    // zone in m_zone.
    if (m_mode == ZoneMode::stereo) {
        if (with.zone) copy.m_zone = *with.zone;
        if (with.monoZones) copy.m_monoZones = *with.monoZones;
    } else if (!with.zone) {
        if (with.monoZones) copy.m_monoZones = *with.monoZones;
    } else if (with.zone->side() == MonoSide::left) {
        // A given zone takes precedence here: monoZones passed alongside it is ignored, and the
        // opposite half is kept.
        copy.m_monoZones = m_monoZones.copyWith(*with.zone, std::nullopt);
    } else if (with.zone->side() == MonoSide::right) {
        copy.m_monoZones = m_monoZones.copyWith(std::nullopt, *with.zone);
    }
    return copy;
}

QList<ZoneModel> ZoneWrapperModel::zones() const
{
    if (m_mode == ZoneMode::stereo)
        return {m_zone};
    return {m_monoZones.left(), m_monoZones.right()};
}

int ZoneWrapperModel::maxVolumeLeft() const
{
    // In mono each limit comes from its own half; the left half's right limit is not consulted.
    return m_mode == ZoneMode::stereo ? m_zone.maxVolumeLeft() : m_monoZones.left().maxVolumeLeft();
}

int ZoneWrapperModel::maxVolumeRight() const
{
    return m_mode == ZoneMode::stereo ? m_zone.maxVolumeRight() : m_monoZones.right().maxVolumeRight();
}

QString ZoneWrapperModel::toString() const
{
    return RecordText::form("ZoneWrapperModel", m_id, m_mode, m_zone, m_monoZones);
}

} // namespace velanto
