// Runs a test in a fixed time zone and puts the old one back afterwards: local-time
// formats (DOS dates, Kermit's date attribute) then give the same bytes everywhere.
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>

namespace telvora::test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
            had_ = true;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

} // namespace telvora::test
