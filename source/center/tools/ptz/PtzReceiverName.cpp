/*
 * Turns a receiver number into display text by table lookup. Number 0 is resolved by a search of
 * kRowZero for the skin's variant, and the other numbers index kReceivers directly. Both tables
 * are compile-time constants, so a lookup depends on nothing but its arguments and needs no setup
 * call.
 */
#include "source/center/tools/ptz/PtzReceiverName.h"

#include <array>
#include <string_view>

namespace {

// Row 0 by the skin's variant; any variant not listed takes the last row.
struct RowZero {
    // Compared for equality with the skinVariant argument; it is not an index, so the rows can
    // stand in any order.
    int variant;
    const char* name;
};
// Lists only the variants that differ from kRowZeroDefault. A further variant needs just a row
// here, since the lookup loops over the whole array.
constexpr RowZero kRowZero[] = {
    {4, "PXU-520 RX"},
    {14, "VRN427YQ-R RX"},
};
// Stands outside kRowZero because it answers for every variant without a row, the default skin's
// 100 among them.
constexpr const char* kRowZeroDefault = "Garrowin: KRE-301";

// Rows 1..81 by receiver number (row 0 stands empty here and comes from kRowZero); an empty
// text is a number without a receiver.
constexpr std::array<std::string_view, kPtzReceiverCount> kReceivers = {
    "",                        // 0: by the skin's variant
    "",                        // 1
    "Kalatel",                 // 2
    "Unimo: KRX-3200",         // 3
    "Niko: NK-97",             // 4
    "Dynacolor: D7720",        // 5
    "Vicon",                   // 6
    "Sunjin",                  // 7
    "Mirenko: VQL 4200",       // 8
    "Inter-M: VRX-2101",       // 9
    "MTU2207B RX",             // 10
    "",                        // 11
    "LILIN",                   // 12
    "Panasonic: WV-CS854",     // 13
    "Tmptc-010",               // 14
    "Oriental",                // 15
    "COMEX",                   // 16
    "Unitec",                  // 17
    "Toyani",                  // 18
    "Vicon: SD",               // 19
    "Pelco: D",                // 20
    "Chilsung: ASSY-707",      // 21
    "Canon: VC-C4",            // 22
    "Mirenko: TDR-835",        // 23
    "QD-418 RX",               // 24
    "Garrowin: GC-755",        // 25
    "Daiwa: DMP-22",           // 26
    "Sensormantic: RAS-716LS", // 27
    "Unimo: KRX-2101",         // 28
    "Halvor",                  // 29
    "C1489M-D",                // 30
    "Dynacolor: 255RXB",       // 31
    "Denard: 2050",            // 32
    "Erna",                    // 33
    "Epcom: GAC-PT1",          // 34
    "DV DC-128A",              // 35
    "Soltek: 280",             // 36
    "RG PT-101",               // 37
    "Dravek: 740",             // 38
    "Dravek",                  // 39
    "Isco",                    // 40
    "Canon: CC554",            // 41
    "Panasonic: WV-CSR650",    // 42
    "Lilin: PIH-1016",         // 43
    "TQX-310",                 // 44
    "Garrowin: HSD-251",       // 45
    "Panasonic: WV-CS564",     // 46
    "Daiwa: DMP-23",           // 47
    "InterM: VSD64",           // 48
    "Dongyang: DSC-230",       // 49
    "Oza: MPC1",               // 50
    "Oza: MPC2",               // 51
    "Giottos: MP-1000",        // 52
    "Lilin: PIH-820",          // 53
    "Netlanda",                // 54
    "Scamdome",                // 55
    "Yann: SD",                // 56
    "WS-EVAW79RP",             // 57
    "CNB-PTZ202",              // 58
    "Segyo",                   // 59
    "Garrowin: HRX-2000",      // 60
    "SK-1172CCD",              // 61
    "Garrowin: KRE-303",       // 62
    "ZLP731 RX",               // 63
    "Mirenko: TDR-W613",       // 64
    "Mirenko: TDR-W6137",      // 65
    "Mirenko: PLQ",            // 66
    "Garrowin: GC-655",        // 67
    "Sensormatic Universal",   // 68
    "",                        // 69
    "Torvel: QMB-400",         // 70
    "Torvel: QMB-500XT",       // 71
    "YPZ-1500M SD",            // 72
    "Pentrix: MD",             // 73
    "Pentrix: SD: 9600",       // 74
    "",                        // 75
    "Mirenko: TDR-613",        // 76
    "Pentrix: K4170",          // 77
    "Pentrix: 516WRLB",        // 78
    "Pelco: P",                // 79
    "Pentrix: K3150",          // 80
    "Pentrix: SD: 2400",       // 81
};

} // namespace

// Writes the result into name and reports no error: a number without a receiver and a number out
// of range both leave it empty. Number 0 with variant 14 gives the second kRowZero text, number 0
// with variant 100 gives kRowZeroDefault, and number 82 or -1 gives "".
void GetPtzReceiverName(int number, std::string& name, int skinVariant) {
    // Clearing first means that a text left from an earlier call cannot survive when no branch
    // below assigns one.
    name.clear();
    if (number == 0) {
        // The default goes in before the search, so a variant without a row needs no separate
        // branch.
        name = kRowZeroDefault;
        // The loop does not stop at a match, so if two rows shared a variant the later one would
        // win.
        for (const RowZero& row : kRowZero)
            if (row.variant == skinVariant)
                name = row.name;
        // Without this return the code would go on to the general lookup, which is meant for
        // numbers from 1 up.
        return;
    }
    // Both bounds are needed because operator[] of std::array does not check its index, and a
    // negative number cast to size_t would become huge. The last number accepted is 81.
    if (number > 0 && number < kPtzReceiverCount)
        name = kReceivers[static_cast<size_t>(number)];
}
