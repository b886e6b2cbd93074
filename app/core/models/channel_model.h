#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velanto {

// An input of a device. On a master, `virtualname` / `virtualname1` link the
// input to an input of the first / second slave ("<slave mac>-CH3"); otherwise
// they hold the input's own id.
class ChannelModel {
    Q_GADGET
    QML_VALUE_TYPE(channelModel)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool flag READ flag CONSTANT)
    Q_PROPERTY(int volbase READ volbase CONSTANT)
    Q_PROPERTY(QString virtualname READ virtualname CONSTANT)
    Q_PROPERTY(QString virtualname1 READ virtualname1 CONSTANT)
public:
    ChannelModel() = default;
    ChannelModel(QString id, QString name, bool flag, int volbase, QString virtualname, QString virtualname1)
        : m_id(std::move(id)), m_name(std::move(name)), m_flag(flag), m_volbase(volbase),
          m_virtualname(std::move(virtualname)), m_virtualname1(std::move(virtualname1)) {}

    static ChannelModel builder(int n, const QString &name, const QString &virtualname, const QString &virtualname1);

    struct With {
        std::optional<QString> virtualname;
        std::optional<QString> virtualname1;
        std::optional<int> volbase;
    };
    ChannelModel copyWith(const With &with) const;

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    bool flag() const { return m_flag; }
    int volbase() const { return m_volbase; }
    const QString &virtualname() const { return m_virtualname; }
    const QString &virtualname1() const { return m_virtualname1; }

    // A bare input id ("CH1" … "CH8") is not a link; anything longer is.
    static bool isLink(const QString &virtualName) { return virtualName.size() > 4; }

    QString toString() const;
    bool operator==(const ChannelModel &) const = default;

private:
    QString m_id;
    QString m_name;
    bool m_flag = false;
    int m_volbase = 30;
    QString m_virtualname;
    QString m_virtualname1;
};

} // namespace velanto

Q_DECLARE_METATYPE(velanto::ChannelModel)
