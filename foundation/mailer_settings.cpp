// Load and save of the [Mailer] settings: one walk over the catalogue table each way.

#include "foundation/mailer_settings.h"

#include "foundation/mailer_settings_catalogue.h"

#include <algorithm>

int IntRule::Apply(int value) const
{
    const auto unsignedValue = static_cast<quint32>(value);
    const bool listedValue = std::find(listed.begin(), listed.begin() + listedCount, value)
                             != listed.begin() + listedCount;
    switch (form) {
    case Form::None:
        return value;
    case Form::Valid:
        if (zeroStays && value == 0)
            return value;
        return (value < low || value > high || listedValue) ? replacement : value;
    case Form::Above:
        return (unsignedValue > static_cast<quint64>(low) || listedValue) ? replacement : value;
    case Form::AtLeast:
        return (unsignedValue >= static_cast<quint64>(low) || listedValue) ? replacement : value;
    case Form::Below:
        return value < low ? replacement : value;
    case Form::OneOf:
        return listedValue ? value : replacement;
    case Form::Fixed:
        return replacement;
    case Form::Custom:
        custom(value);
        return value;
    }
    return value;
}

void ParseOrderList50(const QString& text)
{
    std::array<int, 50> identity;
    for (int slot = 0; slot < 50; ++slot)
        identity[static_cast<std::size_t>(slot)] = slot;
    SeamlessAccountArray = identity;
    if (text.isEmpty())
        return;

    // Numbers separated by commas, read as far as the format holds (at most 50).
    std::array<quint32, 50> numbers{};
    int count = 0;
    qsizetype pos = 0;
    while (count < 50) {
        const qsizetype start = pos;
        quint32 number = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            number = number * 10 + static_cast<quint32>(text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == start)
            break;
        numbers[static_cast<std::size_t>(count++)] = number;
        if (pos >= text.size() || text[pos] != u',')
            break;
        ++pos;
    }
    // Profiles of the time of 20 accounts hold 20 entries; the slots added later keep their place.
    if (count == 20) {
        for (int slot = 20; slot < 50; ++slot)
            numbers[static_cast<std::size_t>(slot)] = static_cast<quint32>(slot);
        count = 50;
    }
    if (count != 50)
        return;

    std::array<bool, 50> seen{};
    for (quint32 number : numbers) {
        if (number > 49 || seen[number])
            return;
        seen[number] = true;
    }
    for (int slot = 0; slot < 50; ++slot)
        SeamlessAccountArray[static_cast<std::size_t>(slot)] = static_cast<int>(numbers[static_cast<std::size_t>(slot)]);
}

QString FormatOrderList50()
{
    QString text;
    for (std::size_t slot = 0; slot < SeamlessAccountArray.size(); ++slot) {
        if (slot > 0)
            text += u',';
        text += QString::number(SeamlessAccountArray[slot]);
    }
    return text;
}
