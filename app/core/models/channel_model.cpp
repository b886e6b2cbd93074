/*
 * Builds input records and altered copies of them. A copy takes a new base volume or new links;
 * id, name and flag carry over.
 */
#include "core/models/channel_model.h"

#include "core/models/record_text.h"

namespace velanto {

// With n = 3 the id is "CH3"; the base volume starts at 30.
ChannelModel ChannelModel::builder(int n, const QString &name, const QString &virtualname, const QString &virtualname1)
{
    return ChannelModel(QStringLiteral("CH%1").arg(n), name, false, 30, virtualname, virtualname1);
}

ChannelModel ChannelModel::copyWith(const With &with) const
{
    return ChannelModel(m_id, m_name, m_flag, with.volbase.value_or(m_volbase),
                        with.virtualname.value_or(m_virtualname), with.virtualname1.value_or(m_virtualname1));
}

QString ChannelModel::toString() const
{
    return RecordText::form("ChannelModel", m_id, m_name, m_flag, m_volbase, m_virtualname, m_virtualname1);
}

} // namespace velanto
