#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velanto {

// One equaliser band. The device's own level is ten times `value`.
class Frequency {
    Q_GADGET
    QML_VALUE_TYPE(frequency)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int value READ value CONSTANT)
public:
    Frequency() = default;
    Frequency(QString id, QString name, int value) : m_id(std::move(id)), m_name(std::move(name)), m_value(value) {}

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    int value() const { return m_value; }

    static QList<Frequency> build(int l1, int l2, int l3, int l4, int l5, int l6);
    // Reads exactly elements 0 … 5; fewer than six elements give 0 for the missing bands.
    static QList<Frequency> buildFromList(const QList<int> &levels);
    Frequency copyWith(std::optional<int> value = std::nullopt) const;

    QString toString() const;
    bool operator==(const Frequency &) const = default;

private:
    QString m_id;
    QString m_name;
    int m_value = 0;
};

class EqualizerModel {
    Q_GADGET
    QML_VALUE_TYPE(equalizerModel)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QList<velanto::Frequency> frequencies READ frequencies CONSTANT)
public:
    EqualizerModel() = default;
    EqualizerModel(QString name, QList<Frequency> frequencies)
        : m_name(std::move(name)), m_frequencies(std::move(frequencies)) {}

    struct Levels {
        int v60 = 0, v250 = 0, v1k = 0, v3k = 0, v6k = 0, v16k = 0;
    };
    static EqualizerModel builder(const QString &name);
    static EqualizerModel builder(const QString &name, Levels levels);
    static EqualizerModel custom(const QList<Frequency> &frequencies);

    const QString &name() const { return m_name; }
    const QString &label() const { return m_name; }
    const QList<Frequency> &frequencies() const { return m_frequencies; }

    // Levels band by band over `other`'s bands; names and ids are not compared.
    bool equalsFrequencies(const EqualizerModel &other) const;

    QString toString() const;
    bool operator==(const EqualizerModel &) const = default;

private:
    QString m_name;
    QList<Frequency> m_frequencies;
};

// The presets in the order shown to the user; "Custom" is last.
QList<EqualizerModel> equalizerPresets();

} // namespace velanto

Q_DECLARE_METATYPE(velanto::Frequency)
Q_DECLARE_METATYPE(velanto::EqualizerModel)
