#pragma once
// A program-wide setting changed for one test: the old value comes back when the guard goes out
// of scope, on every exit path, so a failed assertion cannot leak the test's value into the next
// test.
//
//     const ScopedSetting maxLength(MaxReceiveMailLen, 1024);    // sets it now
//     const ScopedSetting folders(DataFolders);                  // only keeps it; the test sets it
//
// As a fixture member it lives as long as the fixture; declared first, it is put back last.

#include <atomic>
#include <type_traits>
#include <utility>

namespace scoped_setting_detail {
// What the guard keeps: the value itself, or the value inside an atomic switch.
template <typename T>
struct Kept {
    using type = T;
};
template <typename V>
struct Kept<std::atomic<V>> {
    using type = V;
};
}  // namespace scoped_setting_detail

template <typename T>
class ScopedSetting {
    using Kept = typename scoped_setting_detail::Kept<T>::type;

public:
    // Keeps the current value, to be put back; the test changes the setting as it goes.
    explicit ScopedSetting(T& setting) : setting_(setting), saved_(setting) {}

    // Keeps the current value and sets the test's value.
    template <typename U>
    ScopedSetting(T& setting, U&& value) : setting_(setting), saved_(exchange(setting, std::forward<U>(value)))
    {}

    ~ScopedSetting() { setting_ = std::move(saved_); }

    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    template <typename U>
    static Kept exchange(T& setting, U&& value)
    {
        if constexpr (std::is_same_v<Kept, T>)
            return std::exchange(setting, std::forward<U>(value));
        else
            return setting.exchange(std::forward<U>(value));
    }

    T& setting_;
    Kept saved_;
};

template <typename T, typename U>
ScopedSetting(T&, U&&) -> ScopedSetting<T>;
