// A power history of two labs over the weekend of the autumn clock change
// in Europe/Berlin (2026-10-25, 03:00 CEST becomes 02:00 CET), for the
// savings report's tests, which set TZ=Europe/Berlin. The report is of
// 2026-10-23 to 2026-10-25 at kSavingsNow, Sunday 12:00 CET.
//
// Local days in UTC: Oct 23 is [10-22 22:00, 10-23 22:00), Oct 24
// [10-23 22:00, 10-24 22:00), Oct 25 [10-24 22:00, 10-25 23:00), 25 hours.
// Nights: Oct 23 [10-23 20:00, 10-24 04:00) 8 h; Oct 24 [10-24 20:00,
// 10-25 05:00) 9 h, across the change; Oct 25 ends after now, not counted.
//
// energy.ini: Lab A 65 W on, 5 W off (60 W saved); the default 42 and 2 (40
// W) for Lab B; 0.20 EUR a kWh; and a line for a group that is not there.
//
// Lab A
//   a1  on from 10-20. Off 10-23 20:00 to 10-24 05:00 (9 h), off again from
//       10-24 20:30, still open: until now, 10-25 11:00 (14.5 h). 23.5 h,
//       60 W x 23.5 h = 1.41 kWh, 0.28 EUR. Nights: Oct 23 off all 8 h; Oct
//       24 on 0.5 h of 9: none left on. By day: Oct 23 2 h (0.12 kWh), Oct
//       24 7 + 1.5 h (0.51), Oct 25 13 h (0.78).
//   a2  on from 10-21, never seen off: 0 h, 0 kWh; on both nights: 2 left on.
//   a3  first seen inside the period, off at 10-24 21:00 (23:00 CEST), on at
//       10-25 06:30: 9.5 h, 0.57 kWh, 0.11 EUR; both nights begin before its
//       first line: none counted. By day: Oct 24 1 h (0.06), Oct 25 8.5 h
//       (0.51).
//   Lab A: 3 PCs, 33.0 h, 2 nights, 1.98 kWh, 0.40 EUR (0.396); by day 0.12,
//   0.57, 1.29.
// Lab B
//   b1  on from 10-20, off 10-25 01:00 (the moment of the change) to 05:00:
//       4 h, 0.16 kWh, 0.03 EUR. The night of Oct 24 is 9 h long and b1 was
//       on for 5 of them: left on (of a night taken as 8 h it would be 4,
//       not more than half). Oct 23 on all night: 2 left on. Oct 25: 4 h.
//   b2  on from 10-19, asleep 10-23 21:00, off 23:00, on 10-24 06:00: asleep
//       counts as off, 9 h, 0.36 kWh, 0.07 EUR. Oct 23 night: on 1 h of 8;
//       Oct 24: on all night, left on: 1. By day: Oct 23 1 h (0.04), Oct 24
//       8 h (0.32).
//   Lab B: 2 PCs, 13.0 h, 3 nights, 0.52 kWh, 0.10 EUR; by day 0.04, 0.32,
//   0.16.
// Total: 5 PCs, 46.0 h, 5 nights, 2.50 kWh, 0.50 EUR.
//
// Most often left on: a2 and b1 (2 nights, by name), then b2 (1). The
// results history has a2 Failed on 10-23 and Accepted on 10-24, and b1
// Failed on 10-24; b2 none. The history's last line is cut short: one line
// left out. power-history.1.csv holds the older lines.
#pragma once

#include "support/DataFolder.h"

#include <QDateTime>
#include <QDir>

inline const QDateTime kSavingsNow =
    QDateTime::fromString(QStringLiteral("2026-10-25T11:00:00Z"), Qt::ISODate);

inline void writeSavingsFixture(DataFolder& data)
{
    data.addGroup(QStringLiteral("Lab A"), {"a1", "a2", "a3"});
    data.addGroup(QStringLiteral("Lab B"), {"b1", "b2"});
    data.write("data/power-history.1.csv",
               {"Time,Group,PC,State,Seen", "2026-10-19T10:00:00Z,Lab B,b2,on,check",
                "2026-10-20T12:00:00Z,Lab B,b1,on,run", "2026-10-20T16:00:00Z,Lab A,a1,on,check",
                "2026-10-21T08:00:00Z,Lab A,a2,on,look"});
    data.writeBytes(
        "data/power-history.csv",
        DataFolder::crlf({"Time,Group,PC,State,Seen", "2026-10-23T20:00:00Z,Lab A,a1,off,confirmed",
                          "2026-10-23T21:00:00Z,Lab B,b2,asleep,look",
                          "2026-10-23T23:00:00Z,Lab B,b2,off,confirmed",
                          "2026-10-24T05:00:00Z,Lab A,a1,on,power-on",
                          "2026-10-24T06:00:00Z,Lab B,b2,on,check",
                          "2026-10-24T08:00:00Z,Lab A,a2,on,check",
                          "2026-10-24T20:30:00Z,Lab A,a1,off,confirmed",
                          "2026-10-24T21:00:00Z,Lab A,a3,off,confirmed",
                          "2026-10-25T01:00:00Z,Lab B,b1,off,confirmed",
                          "2026-10-25T05:00:00Z,Lab B,b1,on,power-on",
                          "2026-10-25T06:30:00Z,Lab A,a3,on,power-on"}) +
            "2026-10-25T07:1");
    data.write("data/energy.ini", {"# watts on and off", "Lab A = 65 5", "* = 42 2",
                                   "price = 0.20 EUR", "Lab C = 60 2"});
    QDir(data.path("data")).mkdir("results");
    data.write("data/results/20261023-220000-000-run.csv",
               {"Group,PC,Action,Outcome,Detail,Time,Tries",
                "Lab A,a2,Power off now,Failed,a2: not reachable,2026-10-23T22:00:01+02:00,1"});
    data.write("data/results/20261024-220000-000-run.csv",
               {"Group,PC,Action,Outcome,Detail,Time,Tries",
                "Lab A,a2,Power off now,Accepted,a2: accepted,2026-10-24T22:00:01+02:00,1",
                "Lab B,b1,Power off now,Failed,b1: refused,2026-10-24T22:00:02+02:00,1"});
}

// The spring clock change, 2026-03-29: 02:00 CET becomes 03:00 CEST. The
// night of Mar 28 is [03-28 21:00Z, 03-29 04:00Z), 7 h.
// Lab A
//   c1  on from 03-20. Off from 00:12Z to 04:00Z, 3.8 h, so on for 3.2 h of
//       that night: not left on (of a night taken as 8 h it would be 4.2).
//       Off again from 03-29 19:00Z (21:00 CEST) and never seen on: for a
//       report of Mar 28 to 29 until the period's end, 03-29 22:00Z, 3 h.
//       6.8 h, 48 W x 6.8 h = 0.33 kWh (0.3264) at the default watts, all
//       on Mar 29. The night of Mar 29 it is off all through.
// Lab B
//   d1  on from 03-27, never seen off: both nights left on.
// No energy.ini: the default watts and no price.
inline void writeSpringFixture(DataFolder& data)
{
    data.addGroup(QStringLiteral("Lab A"), {"c1"});
    data.addGroup(QStringLiteral("Lab B"), {"d1"});
    data.write("data/power-history.csv",
               {"Time,Group,PC,State,Seen", "2026-03-20T08:00:00Z,Lab A,c1,on,check",
                "2026-03-27T10:00:00Z,Lab B,d1,on,look",
                "2026-03-29T00:12:00Z,Lab A,c1,off,confirmed",
                "2026-03-29T04:00:00Z,Lab A,c1,on,power-on",
                "2026-03-29T19:00:00Z,Lab A,c1,off,confirmed"});
}
