#pragma once
// Calendar arithmetic for the head's clock, on "civil seconds": seconds since 1970-01-01 00:00
// of a local wall clock, with no time zone attached. Keeps the clock code free of mktime and
// its dependence on the process's time zone.

namespace korva::headsim {

struct CivilDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

long long DaysFromCivil(int year, int month, int day);
bool IsValidDate(int year, int month, int day);
CivilDateTime FromCivilSeconds(long long seconds);
long long ToCivilSeconds(const CivilDateTime& value);

}  // namespace korva::headsim
