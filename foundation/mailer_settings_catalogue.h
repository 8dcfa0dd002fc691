#pragma once
// The table behind the [Mailer] settings: one row per key with the program-wide value it fills,
// its default, its value rule and whether the exit save writes it. The load and the save both walk
// this one table in its order, which is the fixed order of the keys in the profile.

#include <QString>
#include <QtGlobal>
#include <array>
#include <span>

// A value rule of an integer key. "Valid" compares with sign; "Above" and "AtLeast" compare
// without sign, so that a negative value also counts as too large.
struct IntRule {
    enum class Form : unsigned char { None, Valid, Above, AtLeast, Below, OneOf, Fixed, Custom };

    Form form = Form::None;
    qint64 low = 0;   // Valid: lowest; Above, AtLeast, Below: the limit
    qint64 high = 0;  // Valid: highest
    int replacement = 0;
    // OneOf: the accepted values; the other forms: values that also get the replacement.
    std::array<int, 4> listed{};
    int listedCount = 0;
    bool zeroStays = false;  // "0 or valid a..b"
    void (*custom)(int& value) = nullptr;

    constexpr IntRule Also(int value) const
    {
        IntRule rule = *this;
        rule.listed[static_cast<std::size_t>(rule.listedCount++)] = value;
        return rule;
    }
    constexpr IntRule Also(int first, int second) const { return Also(first).Also(second); }
    constexpr IntRule OrZero() const
    {
        IntRule rule = *this;
        rule.zeroStays = true;
        return rule;
    }
    constexpr IntRule Else(int value) const
    {
        IntRule rule = *this;
        rule.replacement = value;
        return rule;
    }

    // The value the setting keeps after the rule.
    int Apply(int value) const;
};

constexpr IntRule Valid(qint64 low, qint64 high, int replacement)
{
    return {IntRule::Form::Valid, low, high, replacement};
}
constexpr IntRule Above(qint64 limit, int replacement)
{
    return {IntRule::Form::Above, limit, 0, replacement};
}
constexpr IntRule AtLeast(qint64 limit, int replacement)
{
    return {IntRule::Form::AtLeast, limit, 0, replacement};
}
constexpr IntRule Below(qint64 limit, int replacement)
{
    return {IntRule::Form::Below, limit, 0, replacement};
}
template <typename... Values>
constexpr IntRule OneOf(Values... values)
{
    IntRule rule{IntRule::Form::OneOf};
    ((rule = rule.Also(values)), ...);
    return rule;
}
constexpr IntRule Fixed(int value)
{
    return {IntRule::Form::Fixed, 0, 0, value};
}
constexpr IntRule Custom(void (*check)(int& value))
{
    IntRule rule{IntRule::Form::Custom};
    rule.custom = check;
    return rule;
}

struct MailerSetting {
    enum class Kind : unsigned char { Integer, Text, Int64, AccountOrder };

    const char* key = nullptr;
    Kind kind = Kind::Integer;
    int* integer = nullptr;
    QString* text = nullptr;
    qint64* int64 = nullptr;
    std::array<int, 50>* order = nullptr;

    int integerDefault = 0;
    const char16_t* textDefault = u"";  // also the default text of a 64-bit key

    IntRule rule;
    void (*textCheck)(QString& value, QStringView defaultText) = nullptr;
    QString (*textSaveForm)(const QString& value) = nullptr;
    void (*int64Check)(qint64& value) = nullptr;

    // The to-be-saved copy of a key held twice; the save writes it instead of the value in effect.
    int* integerToSave = nullptr;
    QString* textToSave = nullptr;

    bool written = true;  // false: read at start-up, never written back

    constexpr MailerSetting Check(IntRule check) const
    {
        MailerSetting setting = *this;
        setting.rule = check;
        return setting;
    }
    constexpr MailerSetting Check(void (*check)(QString&, QStringView)) const
    {
        MailerSetting setting = *this;
        setting.textCheck = check;
        return setting;
    }
    constexpr MailerSetting Check(void (*check)(qint64&)) const
    {
        MailerSetting setting = *this;
        setting.int64Check = check;
        return setting;
    }
    constexpr MailerSetting SaveAs(QString (*form)(const QString&)) const
    {
        MailerSetting setting = *this;
        setting.textSaveForm = form;
        return setting;
    }
    constexpr MailerSetting Twin(int& toSave) const
    {
        MailerSetting setting = *this;
        setting.integerToSave = &toSave;
        return setting;
    }
    constexpr MailerSetting Twin(QString& toSave) const
    {
        MailerSetting setting = *this;
        setting.textToSave = &toSave;
        return setting;
    }
    constexpr MailerSetting ReadOnly() const
    {
        MailerSetting setting = *this;
        setting.written = false;
        return setting;
    }
};

constexpr MailerSetting Int(const char* key, int& value, int defaultValue = 0)
{
    MailerSetting setting;
    setting.key = key;
    setting.integer = &value;
    setting.integerDefault = defaultValue;
    return setting;
}
constexpr MailerSetting Text(const char* key, QString& value, const char16_t* defaultText = u"")
{
    MailerSetting setting;
    setting.key = key;
    setting.kind = MailerSetting::Kind::Text;
    setting.text = &value;
    setting.textDefault = defaultText;
    return setting;
}
constexpr MailerSetting Int64(const char* key, qint64& value, const char16_t* defaultText)
{
    MailerSetting setting;
    setting.key = key;
    setting.kind = MailerSetting::Kind::Int64;
    setting.int64 = &value;
    setting.textDefault = defaultText;
    return setting;
}
constexpr MailerSetting AccountOrder(const char* key, std::array<int, 50>& order)
{
    MailerSetting setting;
    setting.key = key;
    setting.kind = MailerSetting::Kind::AccountOrder;
    setting.order = &order;
    return setting;
}

// Every key in load order; the second half of the load and of the save begins at EnAutoFwd.
std::span<const MailerSetting> MailerSettingsCatalogue();
