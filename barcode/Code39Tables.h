#pragma once
// The Code 39 character set and its symbol codes, kept as data.
//
// A symbol character is written as 12 modules, a narrow element one module and a wide
// element two; a bar module is 0 and a space module 1. The first module in reading order is
// bit 11 of the code. RevPattern39[i] is the code of character i met while scanning right to
// left: FwdPattern39[i] with its 12 bits in the opposite order.
#include <array>
#include <cstdint>

namespace kensa {

constexpr int kCode39Characters = 44;
constexpr int kModulesPerCharacter = 12;

constexpr std::array<char, kCode39Characters> CharTable39{
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E',
    'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T',
    'U', 'V', 'W', 'X', 'Y', 'Z', '-', '.', ' ', '$', '/', '+', '%', '*'};

constexpr std::array<int32_t, kCode39Characters> FwdPattern39{
    1426, 724,  1236, 618,  1428, 714,  1226, 1444, 722,  1234, 692,  1204, 602,  1332, 666,
    1178, 1380, 690,  1202, 1330, 684,  1196, 598,  1324, 662,  1174, 1356, 678,  1190, 1318,
    852,  1620, 810,  1684, 842,  1610, 1700, 850,  1618, 1754, 1750, 1718, 1462, 1682};

constexpr std::array<int32_t, kCode39Characters> RevPattern39{
    1178, 692,  690,  1380, 666,  1332, 1330, 602,  1204, 1202, 724,  722,  1444, 714,  1428,
    1426, 618,  1236, 1234, 1226, 852,  850,  1700, 842,  1684, 1682, 810,  1620, 1618, 1610,
    684,  678,  1356, 662,  1324, 1318, 598,  1196, 1190, 1462, 1718, 1750, 1754, 1174};

// The start/stop character '*' decides the reading direction of a line.
constexpr int32_t kStartStopForward = 1682;
constexpr int32_t kStartStopReverse = 1174;

constexpr int32_t ReverseModules(int32_t code) {
    int32_t reversed = 0;
    for (int bit = 0; bit < kModulesPerCharacter; ++bit)
        if (code & (1 << bit)) reversed |= 1 << (kModulesPerCharacter - 1 - bit);
    return reversed;
}

constexpr bool ReverseTableMatchesForward() {
    for (int i = 0; i < kCode39Characters; ++i)
        if (RevPattern39[i] != ReverseModules(FwdPattern39[i])) return false;
    return true;
}
static_assert(ReverseTableMatchesForward());
static_assert(FwdPattern39[kCode39Characters - 1] == kStartStopForward);
static_assert(RevPattern39[kCode39Characters - 1] == kStartStopReverse);

}  // namespace kensa
