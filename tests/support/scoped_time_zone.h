#pragma once
// The process's time zone (TZ) set for one test and put back on every exit path.

#include <cstdlib>
#include <ctime>
#include <string>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old, hadPrevious_ = true;
        Set(zone);
    }
    ~ScopedTimeZone()
    {
        if (hadPrevious_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    // Another zone for the rest of the test; the first one's predecessor still comes back.
    void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string previous_;
    bool hadPrevious_ = false;
};
