#pragma once

// One figure as scripts/bench reads it: "BENCH<TAB>figure<TAB>value<TAB>unit<TAB>beside".

#include <cstdio>

inline void benchRow(const char* figure, double value, const char* unit, const char* beside) {
    std::printf("BENCH\t%s\t%.1f\t%s\t%s\n", figure, value, unit, beside);
}

inline void benchRow(const char* figure, int value, const char* unit, const char* beside) {
    std::printf("BENCH\t%s\t%d\t%s\t%s\n", figure, value, unit, beside);
}
