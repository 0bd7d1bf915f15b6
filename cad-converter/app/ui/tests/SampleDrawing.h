#pragma once
// A small entity dump as the conversion service returns it: walls, a
// round table, a desk top as a face and a room label.
#include <string>

namespace kelmoria::cadopus::testing {

inline const std::string kSampleDump =
    "\xEF\xBB\xBF"  // UTF-8 with its byte-order mark
    "Wände,Türen,Möbel,Beschriftung\n"
    "LWPOLYLINE,Wände,0,0,1\n0,0,0\n6,0,0\n6,4,0\n0,4,0\n0,0,0\n"
    "LINE,Türen,2.5,0,0,3.5,0,0,1\n"
    "ARC,Türen,2.5,0,0,1,0,1.5707963,1.5707963,0,0,1\n"
    "CIRCLE,Möbel,4.5,2.5,0,0.6,0,0,1\n"
    "3DFACE,Möbel,0.5,2.8,0.75,2.5,2.8,0.75,2.5,3.6,0.75,0.5,3.6,0.75\n"
    "TEXT,Beschriftung,0.5,0.5,0,\"Büro 1\",0.3,0,1,0,0,1\n"
    "end of\n";

}  // namespace kelmoria::cadopus::testing
